/*
 * Flips an editable label between showing and editing at each click of the button. The direction
 * comes from whether the label is hidden, so no separate state is kept.
 */
#include "widgets/editablelabelwithbutton.h"

#include <QHBoxLayout>

#include "widgets/editablelabel.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

class EditableLabelWithButtonPrivate {
public:
    explicit EditableLabelWithButtonPrivate(EditableLabelWithButton* owner);
    void toggle();

    EditableLabelWithButton* owner;
    EditableLabel* label;  // children of the owner
    VLPushButton* button;
};

EditableLabelWithButtonPrivate::EditableLabelWithButtonPrivate(EditableLabelWithButton* owner)
    : owner(owner), label(new EditableLabel(owner, true)), button(new VLPushButton(owner)) {
    auto* layout = new QHBoxLayout(owner);
    // Focus loss does not end editing here: a button that takes the focus would close the box
    // before toggle ran, and toggle would open it again.
    label->createLayout(true, false, false);
    label->allowEmpty(false, QString());
    layout->addWidget(label);
    layout->addWidget(button);
    QObject::connect(button, &VLPushButton::clicked, owner, [this] { toggle(); });
}

void EditableLabelWithButtonPrivate::toggle() {
    if (!label->getLabelWidget()->isHidden()) {
        label->handSwitch(false);
        button->setQssState(1);
        return;
    }
    label->handSwitch(true);
    button->setQssState(0);
    // Read after the switch, which has just copied the box's text to the label; sent for an
    // unchanged text too.
    emit owner->sig_modify(label->text());
}

EditableLabelWithButton::EditableLabelWithButton(QWidget* parent)
    : QWidget(parent), d(std::make_unique<EditableLabelWithButtonPrivate>(this)) {}

EditableLabelWithButton::~EditableLabelWithButton() = default;
