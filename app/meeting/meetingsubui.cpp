/*
 * A dialog base that announces a close before handling it and drops its first-show flag before
 * showing.
 */
#include "meeting/meetingsubui.h"

#include <QCloseEvent>

MeetingSubUI::MeetingSubUI(QWidget* parent) : QDialog(parent) { setAttribute(Qt::WA_AlwaysShowToolTips); }

void MeetingSubUI::closeEvent(QCloseEvent* event) {
    emit closed();
    QDialog::closeEvent(event);
}

void MeetingSubUI::showSubUi() {
    m_firstShow = false;
    show();
}
