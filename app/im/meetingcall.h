// meetingCall: meeting invitations carried over IM. Watches the incoming IM
// messages, shows an invitation in its dialog with a 90-second limit, sends
// the invitee's answer back to the inviter and starts the join; on the
// inviter's side it reports refusals, busy and unanswered invitees.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "Im.User.pb.h"
#include "shell/ilanguagechangelistener.h"

class MeetingCallDialog;
struct MeetingResponse;

class meetingCall : public QObject, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kAnswerTimeoutMs = 90000;

    explicit meetingCall(QObject* parent = nullptr);
    ~meetingCall() override;

    // Sends one answer to the stored inviter; true when it went out.
    bool sendResponseMsg2Inviter(int answer, quint64 meetingId, int deviceType);
    MeetingCallDialog* dialog() const;
    QTimer* answerTimer();
    void onLanguageChanged() override {}

signals:
    void sgl_inviteerRspMeetingReq();

private:
    void onMessage(bool sucess, Im::User::IMMsgData& msg, uint16_t commandId);
    void onInvitation(const Im::User::IMMsgData& msg);
    void onAnswer(const Im::User::IMMsgData& msg);
    void sendBusy(const Im::User::IMMsgData& msg);
    void closeDialog();
    void accept();
    void refuse();
    void timedOut();
    void joinResult(const MeetingResponse& response);

    struct Private;
    std::unique_ptr<Private> d;
};
