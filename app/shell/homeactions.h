// IHomeActions: the home side's buttons the top carries out (start a meeting
// of one's own, schedule one, add a contact). The top implements it;
// HomeActions:: is how a caller asks: nothing is done (false is answered)
// while none is installed.
//
// Thread: the UI thread.
#pragma once

class IHomeActions {
public:
    // Starts a meeting of the signed-in user's own, as the home window's
    // start button does; false when nothing was done.
    virtual bool startMeeting() = 0;
    // Opens the window that schedules a new meeting.
    virtual void scheduleMeeting() = 0;
    // Opens the window that adds a contact.
    virtual void showAddContacts() = 0;

protected:
    ~IHomeActions() = default;
};

namespace HomeActions {
// The object must outlive every call (the top's); null takes it out.
void install(IHomeActions* actions);

bool startMeeting();
void scheduleMeeting();
void showAddContacts();
}  // namespace HomeActions
