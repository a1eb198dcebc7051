/*
 * A menu that lets QMenu finish its own hide handling and then signals that it is hidden.
 */
#include "tools/meetingmenu.h"

MeetingMenu::MeetingMenu(QWidget* parent) : QMenu(parent) { setAttribute(Qt::WA_AlwaysShowToolTips); }

MeetingMenu::MeetingMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void MeetingMenu::hideEvent(QHideEvent* event) {
    QMenu::hideEvent(event);
    emit sig_hide();
}
