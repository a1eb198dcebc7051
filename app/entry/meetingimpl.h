// MeetingImpl: the start and join driver. It prepares the login parameters
// and the current room, runs the core's start-up action (after creating the
// room of an instant meeting over REST), times starts out, records the
// outcome in the meeting status, reports it to the REST service and answers
// on the signal hub.
//
// Thread: the UI thread. REST results arrive on REST workers and are carried
// to the UI thread before they touch anything.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "actions/iactionnotify.h"
#include "rest/ihttpapiactionnotify.h"

class CConfEventSink;
class CThreadPool;
class IConfDataContainer;
class MeetingImplPrivate;
class MeetingRequestTimer;

class MeetingImpl : public QObject, public IActionNotify, public IHttpApiActionNotify {
    Q_OBJECT
public:
    static constexpr int kRequestStart = 0;
    static constexpr int kRequestJoin = 1;
    static constexpr int kRequestNone = 6;
    static constexpr int kDefaultTimeoutMs = 60000;
    // MeetingResponse::uiStatus of an entry the user cancelled: back home.
    static constexpr int kCancelledUiStatus = 0;

    explicit MeetingImpl(QObject* parent = nullptr);
    ~MeetingImpl() override;

    // The core objects the actions use; null ones are left as they are.
    void setEngine(IConfDataContainer* container, CConfEventSink* sink, CThreadPool* pool);
    void initActions();
    // Replaces the request timer (owned); null restores the Qt timers.
    void setRequestTimer(std::unique_ptr<MeetingRequestTimer> timer);
    void setRequestTimeout(int ms);
    int requestTimeout() const;
    // Sets the IM presence: 2 in a meeting, 1 otherwise.
    void setPresenceHandler(std::function<void(int)> handler);
    void setPresence(int state);

    int requestType() const;
    int timeRequestId() const;
    int pendingTimerCount() const;

    void OnActionResult(int result, int step) override;
    void OnHttpApiActionResult(int result, const HttpApiParam& param, const HttpApiResponse& response) override;
    void OnState(int state);
    void OnSessionClosed();
    void OnSessionCreateFailed();
    void OnUserCancel();
    // A room asks for its password: answered at once (a launch link's
    // password, or after the last retry) or later through answerRoomPassword
    // once roomPasswordRequested has been handled.
    int OnRequestRoomPassword(std::string& password);
    void OnMediaUnavailable(int result);

    // The password of the next join's first prompt; empty: the user is asked.
    void setFirstRoomPassword(const QString& password);
    bool isAwaitingRoomPassword() const;
    // The entered meeting has no audio and video (its media login failed).
    bool mediaUnavailable() const;

signals:
    // Ask the user for the room's password; attempt counts from 1.
    void roomPasswordRequested(int attempt);

public slots:
    void start();
    void simpleStart();
    void startMeetingByNum(QString qstrNum);
    void join(long meetingId, QString name, QString userEmail);
    void cancelStart();
    // The user's answer to roomPasswordRequested: not given is a cancel.
    void answerRoomPassword(bool given, const QString& password);
    void writeMeetingStop(long nRoomId, long loginRoomNo);
    void refreshList();
    // A time-out of timer `id` (what timerEvent does).
    void requestTimedOut(int id);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    MeetingImplPrivate* d;
    friend class MeetingImplPrivate;
};
