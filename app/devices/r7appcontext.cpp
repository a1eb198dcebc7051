/*
 * Returns the pointer set here or, for the container and meeting manager, asks the application's
 * own source anew on each call.
 */
#include "devices/r7appcontext.h"

#include "shell/coreservices.h"
#include "shell/meetingside.h"

namespace {
// Borrowed pointers: nothing here deletes them, so the setter's caller must keep the object alive
// until it is replaced or set to null.
IConfDataContainer* g_container = nullptr;
MeetingController* g_manager = nullptr;
IInformationBox* g_box = nullptr;
}  // namespace

IConfDataContainer* R7AppContext::dataContainer() { return g_container ? g_container : CoreServices::dataContainer(); }

MeetingController* R7AppContext::meetingManager() { return g_manager ? g_manager : MeetingSide::meetingManager(); }

IInformationBox* R7AppContext::informationBox() { return g_box; }

void R7AppContext::setDataContainer(IConfDataContainer* container) { g_container = container; }

void R7AppContext::setMeetingManager(MeetingController* manager) { g_manager = manager; }

void R7AppContext::setInformationBox(IInformationBox* box) { g_box = box; }
