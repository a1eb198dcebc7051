/*
 * Keeps a button's style state and has the style evaluated again when it changes.
 */
#include "widgets/vlpushbutton.h"

#include <QStyle>

VLPushButton::VLPushButton(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_AlwaysShowToolTips); }

int VLPushButton::qssState() const { return m_qssState; }

void VLPushButton::setQssState(int state, bool skipUnchanged) {
    if (skipUnchanged && state == m_qssState) return;
    m_qssState = state;
    // Property selectors are matched while polishing, so the new state must already be stored.
    style()->unpolish(this);
    style()->polish(this);
    update();
}
