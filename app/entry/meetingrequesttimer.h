// MeetingRequestTimer: the time-outs of the meeting driver's requests. The
// default runs Qt timers on the driver; tests put their own in and fire the
// time-outs themselves, so nothing waits for a clock.
//
// Thread: the UI thread.
#pragma once

class QObject;

class MeetingRequestTimer {
public:
    explicit MeetingRequestTimer(QObject* owner = nullptr) : m_pOwner(owner) {}
    virtual ~MeetingRequestTimer() = default;
    // Starts a single time-out of `ms`; its id, 0 when none could be started.
    // A fire reaches the owner's timerEvent with this id.
    virtual int start(int ms);
    virtual void kill(int id);

private:
    QObject* m_pOwner;
};
