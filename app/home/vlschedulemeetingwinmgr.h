// VlScheduleMeetingWinMgr: manager of the VlScheduleMeetingWin window (context property); until
// the meetings-home issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlScheduleMeetingWinMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(qulonglong roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static VlScheduleMeetingWinMgr* createInstance();
    static VlScheduleMeetingWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlScheduleMeetingWinMgr() override;

    qulonglong roomId() const { return m_roomId; }
    // 0 for a new meeting; announces only a change.
    void setRoomId(qulonglong roomId);
    // Start-up preparation of the schedule data.
    void prepare() { m_prepared = true; }
    bool isPrepared() const { return m_prepared; }
    void onHidden() override {}
    void createWindow() override;

signals:
    void roomIdChanged(qulonglong roomId);

private:
    explicit VlScheduleMeetingWinMgr(QObject* parent = nullptr);
    qulonglong m_roomId = 0;
    bool m_prepared = false;
};
