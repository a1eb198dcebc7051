// MeetingInviteUserImpl: invites people to one meeting by two channels side
// by side: the service mails the addresses ("/cli/meeting/invite", batches
// of 100, one after another), and, when the user is in that meeting, an IM
// meeting invitation goes to the user ids (batches of 100). It finishes once
// both channels have ended; an IM invitation not answered in time ends the
// IM channel.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

class IConfDataContainer;

class MeetingInviteUserImpl : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 100;
    static constexpr int kDefaultImTimeoutMs = 30000;

    explicit MeetingInviteUserImpl(QObject* parent = nullptr);
    ~MeetingInviteUserImpl() override;

    // Starts an invitation; one still running is replaced. With nothing to
    // send, sigInviteFinished comes before this returns.
    void inviteUsers(uint roomId, const QStringList& addresses, const QList<quint64>& userIds, const QDateTime& start,
                     const QString& timeZoneKey);

    // For tests: the container of the room record (null: the application's)
    // and how long an IM invitation is waited for.
    void setContainer(IConfDataContainer* container);
    void setImTimeoutMs(int timeoutMs);

signals:
    void sigInviteFinished();
    void sigErrorMsg(QString strError);

public slots:
    void slotMeetingInviteUserHttpActionResult(int nResult, QVariant varInfo);

private:
    void sendNextRestBatch();
    void sendNextImBatch();
    void imBatchAnswered(quint64 run, bool success);
    void checkFinished();

    struct Private;
    std::unique_ptr<Private> d;
};
