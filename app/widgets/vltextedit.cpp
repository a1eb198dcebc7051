/*
 * Filters the widget's own events and blanks the base placeholder while the pre-edit string is
 * non-empty.
 */
#include "widgets/vltextedit.h"

#include <QInputMethodEvent>

VLTextEdit::VLTextEdit(QWidget* parent) : QTextEdit(parent) { installEventFilter(this); }

void VLTextEdit::setPlaceholderText(const QString& text) {
    m_placeholder = text;
    QTextEdit::setPlaceholderText(text);
}

bool VLTextEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) {
        if (auto* im = dynamic_cast<QInputMethodEvent*>(event)) {
            // Only the base setter is called, so m_placeholder keeps the text to restore.
            QTextEdit::setPlaceholderText(im->preeditString().isEmpty() ? m_placeholder : QString());
        }
    }
    return QTextEdit::eventFilter(watched, event);
}
