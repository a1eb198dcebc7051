#include "tools/chatmessageunreadtip.h"

class ChatMessageUnReadTipPrivate {
public:
    explicit ChatMessageUnReadTipPrivate(ChatMessageUnReadTip* owner) : owner(owner) {}

    void setCount(int n) {
        count = n;
        if (owner->qssState() != 2) return;
        owner->setText(n < 100 ? QStringLiteral("%1").arg(n) : QStringLiteral("99+"));
    }

    ChatMessageUnReadTip* owner;
    int count = 0;
    int mode = 0;
};

ChatMessageUnReadTip::ChatMessageUnReadTip(QWidget* parent)
    : VLLabel(parent), d(new ChatMessageUnReadTipPrivate(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setQssState(0, true);
}

ChatMessageUnReadTip::~ChatMessageUnReadTip() { delete d; }

void ChatMessageUnReadTip::clearCount() {
    d->setCount(0);
    setQssState(0, true);
    setText(QString());
}

void ChatMessageUnReadTip::addMessage() {
    if (qssState() != d->mode) setQssState(d->mode, true);
    d->setCount(d->count + 1);
}

void ChatMessageUnReadTip::showCountMode() {
    if (d->count > 0) {
        setQssState(2, true);
        d->setCount(d->count);
    }
    d->mode = 2;
}

void ChatMessageUnReadTip::showMarkMode() {
    if (d->count > 0) {
        setQssState(1, true);
        setText(QString());
    }
    d->mode = 1;
}

int ChatMessageUnReadTip::count() const { return d->count; }
int ChatMessageUnReadTip::mode() const { return d->mode; }
