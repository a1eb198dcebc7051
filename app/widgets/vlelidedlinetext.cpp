/*
 * Keeps the full text and an elided copy side by side, and swaps which one the line edit displays
 * as the focus comes and goes.
 */
#include "widgets/vlelidedlinetext.h"

#include <QFontMetrics>

class VLElidedLineTextPrivate {
public:
    explicit VLElidedLineTextPrivate(VLElidedLineText* owner) : owner(owner) {}

    VLElidedLineText* owner;
    QString elidedText;
    QString fullText;
    int maxWidth = 120;
};

VLElidedLineText::VLElidedLineText(QWidget* parent)
    : QLineEdit(parent), d(std::make_unique<VLElidedLineTextPrivate>(this)) {}

VLElidedLineText::~VLElidedLineText() = default;

void VLElidedLineText::setFullText(const QString& text) {
    d->fullText = text;
    // The limit is in pixels and independent of the widget's own width.
    d->elidedText = fontMetrics().elidedText(text, Qt::ElideRight, d->maxWidth);
    setText(d->elidedText);
}

void VLElidedLineText::setMaxWidth(int width) { d->maxWidth = width; }

void VLElidedLineText::focusInEvent(QFocusEvent* event) {
    // Set before the base handler, which selects all on a focus by Tab; a later setText() would
    // drop that selection.
    setText(d->fullText);
    QLineEdit::focusInEvent(event);
}

void VLElidedLineText::focusOutEvent(QFocusEvent* event) {
    setText(d->elidedText);
    QLineEdit::focusOutEvent(event);
}
