// VlScheduleMeetingDetailMgr: manager of the VlScheduleMeetingDetailWin window (context property); until
// the meetings-home issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlScheduleMeetingDetailMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
public:
    static VlScheduleMeetingDetailMgr* createInstance();
    static VlScheduleMeetingDetailMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlScheduleMeetingDetailMgr() override;

    uint roomId() const { return m_roomId; }
    // Announces every call.
    void setRoomId(uint roomId);
    void onHidden() override {}
    void createWindow() override;

signals:
    void roomIdChanged(uint roomId);

private:
    explicit VlScheduleMeetingDetailMgr(QObject* parent = nullptr);
    uint m_roomId = 0;
};
