// IHomeSide: what the invitation and contact windows ask of the home side.
// The top implements it; HomeSide:: is how a caller asks: nothing is done
// while none is installed.
//
// Thread: the UI thread.
#pragma once

class IHomeSide {
public:
    // An open details window of the meeting lists its new invitees.
    virtual void refreshMeetingInvitees(unsigned int roomId) = 0;

protected:
    ~IHomeSide() = default;
};

namespace HomeSide {
// The object must outlive every call (the top's); null takes it out.
void install(IHomeSide* side);

void refreshMeetingInvitees(unsigned int roomId);
}  // namespace HomeSide
