// Where the Bramble device windows find the core's container, the meeting
// manager and the message boxes: the application's own unless set here
// (tests, or the shell once its message-box queue exists).
//
// Thread: the UI thread.
#pragma once

class IConfDataContainer;
class IInformationBox;
class MeetingController;

class R7AppContext {
public:
    static IConfDataContainer* dataContainer();
    static MeetingController* meetingManager();
    // Null when none is set: boxes are then logged and answered at once.
    static IInformationBox* informationBox();

    // Null restores the application's own.
    static void setDataContainer(IConfDataContainer* container);
    static void setMeetingManager(MeetingController* manager);
    static void setInformationBox(IInformationBox* box);
};
