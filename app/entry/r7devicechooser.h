// R7DeviceChooser: where a starting or joining meeting runs, asked through the
// device dialog in a nested event loop. The application installs `choose` as
// the meeting controller's device chooser.
//
// Thread: the UI thread.
#pragma once

class R7StartMeetingUI;

class R7DeviceChooser {
public:
    // True goes on (on this PC or on the chosen device), false when the user
    // gave up. A free-device query that cannot be sent goes on at once.
    static bool choose(R7StartMeetingUI* dialog);
};
