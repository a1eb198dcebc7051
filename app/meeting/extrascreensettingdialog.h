// ExtraScreenSettingDialog: the extended-display dialog, in the least form
// the meeting controller needs: which screens the user enabled. Its own
// window (the screens' previews and choosers) comes with the Bramble device
// management work.
//
// Thread: the UI thread.
#pragma once

#include <QSet>

#include "meeting/meetingsubui.h"

class ExtraScreenSettingDialog : public MeetingSubUI {
    Q_OBJECT
public:
    explicit ExtraScreenSettingDialog(QWidget* parent = nullptr);

    bool isScreenEnabled(int screen) const { return m_enabled.contains(screen); }
    void setScreenEnabled(int screen, bool enabled);
    void clearScreenEnabled() { m_enabled.clear(); }
    // Reads the screens again (after a change of the desktop).
    void refresh() {}
    void closeWithChooser() { close(); }

private:
    QSet<int> m_enabled;
};
