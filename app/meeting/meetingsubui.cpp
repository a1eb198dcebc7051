#include "meeting/meetingsubui.h"

#include <QCloseEvent>

MeetingSubUI::MeetingSubUI(QWidget* parent) : QDialog(parent) { setAttribute(Qt::WA_AlwaysShowToolTips); }

void MeetingSubUI::closeEvent(QCloseEvent* event) {
    emit closed();
    QDialog::closeEvent(event);
}
