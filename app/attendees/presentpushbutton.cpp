/*
 * Gives the button and badge inherited from PushButtonWithTips their own object names, by which
 * style sheets can address them, and writes the attendee count into the badge as decimal digits,
 * zero included.
 */
#include "attendees/presentpushbutton.h"

#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

class PresentPushButtonPrivate {
public:
    explicit PresentPushButtonPrivate(PresentPushButton* owner) : q(owner) {}
    PresentPushButton* q;
};

PresentPushButton::PresentPushButton(QWidget* parent)
    : PushButtonWithTips(parent), d(std::make_unique<PresentPushButtonPrivate>(this)) {
    button()->setObjectName(QStringLiteral("userBtn"));
    tipsLabel()->setObjectName(QStringLiteral("userBtn_tip"));
}

PresentPushButton::~PresentPushButton() = default;

void PresentPushButton::setCount(int count) { tipsLabel()->setText(QString::number(count)); }
