// MeetingListActions: the steps the upcoming and past lists share: the
// refusal while in a meeting, starting and confirming.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <functional>

class MeetingListActions {
public:
    // True (after showing the "in a meeting" message) while the user is in one.
    static bool refuseWhileInMeeting();
    // Starts the user's meeting with this number through the meeting entry.
    static void startByNumber(const QString& loginRoomNo);
    // Asks the question of key/default; runs onOk unless the answer is Cancel.
    static void confirm(const char* key, const QString& defaultText, std::function<void()> onOk);
    // Tells the user that the server refused or never answered an action.
    static void showFailure(int result);
    // The search of the home window runs again over all meetings.
    static void researchAll();
};
