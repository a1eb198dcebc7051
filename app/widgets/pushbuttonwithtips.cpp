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
    button->setGeometry(0, 0, buttonSize, buttonSize);
    tipLabel = new VLLabel(owner);
    tipLabel->setAlignment(Qt::AlignCenter);
    owner->setFixedSize(tipSize / 2 + buttonSize, buttonSize);
    // Placed from the button's own size, not a fresh widget's 100 x 30, and kept
    // inside the widget: anything outside its 49 x 40 is clipped away.
    const QRect b = button->geometry();
    const int x = b.x() + b.width() / 2 + 5;
    tipLabel->setGeometry(x, qMax(0, b.y() - 5), owner->width() - x, tipSize);
    owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PushButtonWithTips::PushButtonWithTips(QWidget* parent)
    : QWidget(parent), d(std::make_unique<PushButtonWithTipsPrivate>(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

PushButtonWithTips::~PushButtonWithTips() = default;

VLPushButton* PushButtonWithTips::button() const { return d->button; }

VLLabel* PushButtonWithTips::tipsLabel() const { return d->tipLabel; }
