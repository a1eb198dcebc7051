/*
 * Forwards wheel events to QComboBox while the flag is on, and otherwise accepts them itself,
 * since an ignored wheel event would go on to the parent widget.
 */
#include "widgets/vlcombobox.h"

#include <QWheelEvent>

class VLComboBoxPrivate {
public:
    explicit VLComboBoxPrivate(VLComboBox* owner) : owner(owner) {}

    VLComboBox* owner;
    bool wheelEnabled = true;
};

VLComboBox::VLComboBox(QWidget* parent) : QComboBox(parent), d(std::make_unique<VLComboBoxPrivate>(this)) {}

VLComboBox::~VLComboBox() = default;

void VLComboBox::setWheelEnabled(bool enabled) { d->wheelEnabled = enabled; }

void VLComboBox::wheelEvent(QWheelEvent* event) {
    if (d->wheelEnabled) {
        QComboBox::wheelEvent(event);
        return;
    }
    event->accept();
}
