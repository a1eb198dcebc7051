// VlHistoricalMeetingInfoMgr: manager of the VlHistoricalMeetingInfoWin window (context property); until
// the meetings-home issue lands, its document is a titled window.
//
// Thread: the UI thread.
#pragma once

#include <QString>

#include "shell/vlquickwinmgr.h"

class VlHistoricalMeetingInfoMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(int roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(QString roomNo READ roomNo WRITE setRoomNo NOTIFY roomNoChanged)
    Q_PROPERTY(QString chairman READ chairman WRITE setChairman NOTIFY chairmanChanged)
public:
    static VlHistoricalMeetingInfoMgr* createInstance();
    static VlHistoricalMeetingInfoMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlHistoricalMeetingInfoMgr() override;

    int roomId() const { return m_roomId; }
    QString roomNo() const { return m_roomNo; }
    QString chairman() const { return m_chairman; }
    // Announces every call.
    void setRoomId(int roomId);
    // Announces only a change.
    void setRoomNo(const QString& roomNo);
    // Announces every call.
    void setChairman(const QString& chairman);
    void onHidden() override {}
    void createWindow() override;

signals:
    void roomIdChanged(int roomId);
    void roomNoChanged(QString roomNo);
    void chairmanChanged(QString chairman);

private:
    explicit VlHistoricalMeetingInfoMgr(QObject* parent = nullptr);
    int m_roomId = 0;
    QString m_roomNo;
    QString m_chairman;
};
