#include "widgets/pushbuttonwithtips.h"

#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

class PushButtonWithTipsPrivate {
public:
    explicit PushButtonWithTipsPrivate(PushButtonWithTips* owner);
    virtual ~PushButtonWithTipsPrivate() = default;

    PushButtonWithTips* owner;
    int buttonSize = 40;
    int tipSize = 18;
    VLLabel* tipLabel = nullptr;     // child of the owner
    VLPushButton* button = nullptr;  // child of the owner
};

PushButtonWithTipsPrivate::PushButtonWithTipsPrivate(PushButtonWithTips* owner) : owner(owner) {
    button = new VLPushButton(owner);
    button->move(0, 0);
    tipLabel = new VLLabel(owner);
    tipLabel->setAlignment(Qt::AlignCenter);
    const QRect b = button->geometry();
    tipLabel->move(b.x() + b.width() / 2 + 5, b.y() - 5);
    owner->setFixedSize(tipSize / 2 + buttonSize, buttonSize);
    owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PushButtonWithTips::PushButtonWithTips(QWidget* parent)
    : QWidget(parent), d(std::make_unique<PushButtonWithTipsPrivate>(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

PushButtonWithTips::~PushButtonWithTips() = default;

VLPushButton* PushButtonWithTips::button() const { return d->button; }

VLLabel* PushButtonWithTips::tipsLabel() const { return d->tipLabel; }
