/*
 * Keeps the set of enabled screen numbers; enabling one twice or disabling an absent one changes
 * nothing.
 */
#include "meeting/extrascreensettingdialog.h"

ExtraScreenSettingDialog::ExtraScreenSettingDialog(QWidget* parent) : MeetingSubUI(parent) {
    setObjectName(QStringLiteral("ExtraScreenSettingDialog"));
}

void ExtraScreenSettingDialog::setScreenEnabled(int screen, bool enabled) {
    if (enabled) {
        m_enabled.insert(screen);
    } else {
        m_enabled.remove(screen);
    }
}
