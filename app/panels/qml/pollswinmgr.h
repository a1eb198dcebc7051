// PollsWinMgr: manager of the polls window (PollsWin.qml, context property
// "O_PollsWinMgr"): which page the window starts with, the poll a tip's view
// button opens, and closing the window when the meeting ends or the IM
// service reports this room's meeting over.
//
// Thread: the UI thread.
#pragma once

#include <QMetaObject>
#include <QString>

#include "Im.Base.pb.h"
#include "Im.User.pb.h"
#include "shell/meetingrecords.h"
#include "shell/vlquickwinmgr.h"

class PollsWinMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(QString initPageKey READ initPageKey WRITE setInitPageKey NOTIFY initPageKeyChanged)
    Q_PROPERTY(bool isVoteNowOpen READ isVoteNowOpen WRITE setIsVoteNowOpen NOTIFY isVoteNowOpenChanged)
    Q_PROPERTY(int voteNowPollId READ voteNowPollId WRITE setVoteNowPollId NOTIFY voteNowPollIdChanged)
public:
    static PollsWinMgr* createInstance();
    static PollsWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    explicit PollsWinMgr(QObject* parent = nullptr);
    ~PollsWinMgr() override;

    // Back to the list page, and pollWinClose() for the toolbar.
    void onHidden() override;
    void createWindow() override;

    QString initPageKey() const { return m_initPageKey; }
    void setInitPageKey(const QString& key);
    bool isVoteNowOpen() const { return m_isVoteNowOpen; }
    void setIsVoteNowOpen(bool open);
    int voteNowPollId() const { return m_voteNowPollId; }
    void setVoteNowPollId(int id);

    // Opens the poll: on the shown window's list, or a closed window that
    // starts on the poll.
    bool voteNowOpen(int pollId);

signals:
    void initPageKeyChanged(QString pageKey);
    void pollWinClose();
    void isVoteNowOpenChanged(bool isVoteNow);
    void voteNowPollIdChanged(int voteNowPollId);

public slots:
    void slotMeetingStopResponse(MeetingStopResponse resp);
    // Types 1027, 1028 and 1030 received with success close the window when
    // the message is about the current room (or names no room).
    void slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info);

private:
    QString m_initPageKey = QStringLiteral("PollsList");
    bool m_isVoteNowOpen = false;
    int m_voteNowPollId = 0;
    QMetaObject::Connection m_stopConnection;
    QMetaObject::Connection m_imConnection;
};
