#include "widgets/meetingsubui.h"

#include <QCloseEvent>

class MeetingSubUIPrivate {
public:
    bool firstShow = true;
};

MeetingSubUI::MeetingSubUI(QWidget* parent) : QDialog(parent), d(std::make_unique<MeetingSubUIPrivate>()) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

MeetingSubUI::~MeetingSubUI() = default;

bool MeetingSubUI::isFirstShow() const { return d->firstShow; }

void MeetingSubUI::clearFirstShow() { d->firstShow = false; }

void MeetingSubUI::showSubUi() {
    if (d->firstShow) d->firstShow = false;
    show();
}

void MeetingSubUI::closeEvent(QCloseEvent* event) {
    emit closed();
    // The plain widget handling accepts the event; the dialog's own would
    // reject() and announce rejected() and finished().
    QWidget::closeEvent(event);
}
