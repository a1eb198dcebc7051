// IMeetingSide: what the home side, sign-in, the IM side and upgrade ask of
// the meeting side (start or join a meeting, the meeting window and the
// start chooser while they exist, the room devices) and the meeting
// controller for the meeting side's own widgets. The top implements it over
// the meeting process; MeetingSide:: is how a caller asks: without an
// installed side an action does nothing and a question answers null or
// false.
//
// Thread: the UI thread.
#pragma once

#include <QString>

class MeetingController;
class QWidget;

class IMeetingSide {
public:
    // Starts the meeting of this number, as the start buttons of the
    // meeting lists do.
    virtual void startMeetingByNumber(const QString& number) = 0;
    // Joins the meeting of this number under this name and e-mail.
    virtual void joinMeetingByNumber(long number, const QString& name, const QString& email) = 0;
    // The meeting window while it exists.
    virtual QWidget* meetingWindow() = 0;
    // The window that chooses how a meeting starts, while it exists.
    virtual QWidget* startMeetingChooser() = 0;
    // Whether the meeting window is being made.
    virtual bool creatingMeetingWindow() = 0;
    // The meeting window's next close leaves without asking whether to.
    virtual void markMeetingCloseRequested() = 0;
    // Merges the account's room-device list with the local one.
    virtual void syncDeviceList() = 0;
    // The in-meeting controller; null without a meeting process.
    virtual MeetingController* meetingManager() = 0;

protected:
    ~IMeetingSide() = default;
};

namespace MeetingSide {
// The object must outlive every call (the top's); null takes it out.
void install(IMeetingSide* side);

void startMeetingByNumber(const QString& number);
void joinMeetingByNumber(long number, const QString& name, const QString& email);
QWidget* meetingWindow();
QWidget* startMeetingChooser();
bool creatingMeetingWindow();
void markMeetingCloseRequested();
void syncDeviceList();
MeetingController* meetingManager();
}  // namespace MeetingSide
