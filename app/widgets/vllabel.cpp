/*
 * Restyles itself when its integer state changes, and pairs a left press with the release that
 * follows to emit clicked().
 */
#include "widgets/vllabel.h"

#include <QMouseEvent>
#include <QStyle>

class VLLabelPrivate {
public:
    explicit VLLabelPrivate(VLLabel* owner) : owner(owner) {}

    VLLabel* owner;
    bool pressed = false;
};

VLLabel::VLLabel(QWidget* parent) : QLabel(parent), d(std::make_unique<VLLabelPrivate>(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAlignment(Qt::AlignCenter);
}

VLLabel::~VLLabel() = default;

int VLLabel::qssState() const { return m_qssState; }

void VLLabel::setQssState(int state, bool check) {
    if (check && state == m_qssState) return;
    m_qssState = state;
    // Qt does not re-evaluate property selectors when a property changes; dropping and reapplying
    // the style forces it.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void VLLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) d->pressed = true;
    QLabel::mousePressEvent(event);
}

void VLLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (d->pressed) {
        // Cleared before the signal, so a slot that runs a nested event loop finds no press
        // pending.
        d->pressed = false;
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}
