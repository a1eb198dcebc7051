/*
 * Gates saving on m_loaded and picks one of two ways to apply a page, through hooks that the
 * derived page overrides.
 */
#include "devices/screens/isystemsetingpage.h"

#include <QDebug>

#include "shell/logcategories.h"

void ISystemSetingPage::save() {
    if (!m_loaded) return;
    if (applyAllAtOnce())
        applyPage();
    else
        applyChangedControls();
    clearChanged();
}

void ISystemSetingPage::applyChangedControls() {
    if (!canApply() || m_changed.isEmpty()) return;
    beforeApplyControls();
    for (int index : m_changed)
        if (!applyControl(index)) qCDebug(lcMeeting) << "change data fail, controlIndex:" << index;
}

// Keeps first-change order without duplicates: marking 3, 1, 3 leaves 3, 1.
void ISystemSetingPage::markChanged(int controlIndex) {
    if (!m_changed.contains(controlIndex)) m_changed.append(controlIndex);
}
