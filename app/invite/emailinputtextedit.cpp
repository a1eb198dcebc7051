#include "invite/emailinputtextedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextCursor>
#include <QtDebug>

#include "im/mailaddress.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "widgets/vltoast.h"

EMailInputTextEdit::EMailInputTextEdit(QWidget* parent) : VLTextEdit(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Undo would bring back text without its entry in m_blocks, so the stored positions would no
    // longer fit the document.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    const QPalette p = palette();
    const auto rgb = [](const QColor& c) {
        return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    setStyleSheet(QStringLiteral("EMailInputTextEdit { selection-background-color: %1; selection-color: %2; }")
                      .arg(rgb(p.color(QPalette::Highlight)), rgb(p.color(QPalette::HighlightedText))));
    connect(this, &QTextEdit::textChanged, this, [this] { emit startTyping(pendingText()); });
}

EMailInputTextEdit::~EMailInputTextEdit() = default;

// Without an "@" indexOf() gives -1 and left(-1) the whole string, so the address then stands on
// both sides of the "<".
QString EMailInputTextEdit::chipDisplayText(const QString& address) {
    return address.left(address.indexOf(QLatin1Char('@'))) + QLatin1Char('<') + address + QStringLiteral(">;");
}

bool EMailInputTextEdit::isValidAddress(const QString& text) { return invitemail::isMailAddress(text); }

int EMailInputTextEdit::pendingStart() const { return m_blocks.isEmpty() ? 0 : m_blocks.last().next; }

// Only the part up to the caret counts: with "bob" typed after the last chip and the caret behind
// "bo", the result is "bo". A caret at or before the start of the typed text gives an empty
// string.
QString EMailInputTextEdit::pendingText() const {
    const int from = pendingStart();
    const int caret = textCursor().position();
    if (caret <= from) return QString();
    return toPlainText().mid(from, caret - from);
}

QString EMailInputTextEdit::takePendingText() {
    const int from = pendingStart();
    QTextCursor cursor = textCursor();
    const int caret = cursor.position();
    if (caret <= from) return QString();
    // Anchor first, then caret, so the selection spans just the typed part and replaces any
    // selection the user had.
    cursor.setPosition(from);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    const QString text = cursor.selectedText();
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return text;
}

// The comparison is exact, so addresses that differ only in case count as two.
bool EMailInputTextEdit::containsAddress(const QString& address) const {
    for (const MailBlock& b : m_blocks)
        if (b.address == address) return true;
    return false;
}

void EMailInputTextEdit::showDuplicate() {
    VLToast::getInstance()->showToastOnWidget(
        this,
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10059"), QString::fromUtf8("不能重复输入相同的邮箱")),
        kDuplicateToastMs);
}

// Takes the typed text out first, so that the chip can go in at the same place. An invalid text is
// put back as it was typed; a duplicate is not put back, and a toast tells the user.
bool EMailInputTextEdit::commitPendingText() {
    const QString typed = takePendingText();
    const QString address = typed.simplified();
    QTextCursor cursor = textCursor();
    if (!isValidAddress(address)) {
        cursor.insertText(typed);
        setTextCursor(cursor);
        emit startTyping(pendingText());
        return false;
    }
    if (containsAddress(address)) {
        showDuplicate();
        return false;
    }
    QString text = chipDisplayText(address);
    // A blank typed at either end is kept around the chip and counted in its length. Reading
    // typed.at(0) relies on isValidAddress() refusing an empty text.
    if (typed.at(0).isSpace()) text.prepend(typed.at(0));
    if (typed.at(typed.size() - 1).isSpace()) text.append(typed.at(typed.size() - 1));
    MailBlock block;
    block.address = address;
    block.text = text;
    block.start = cursor.position();
    block.end = block.start + text.size() - 1;
    block.next = block.end + 1;
    m_blocks.append(block);  // before the insertion, so that the report sees it
    cursor.insertText(text);
    setTextCursor(cursor);
    return true;
}

// Inserts at the caret, which must stand at a chip's edge or after the chips. The address is not
// validated here; pasteAddresses() does that before calling.
bool EMailInputTextEdit::insertChip(const QString& address) {
    if (containsAddress(address)) {
        showDuplicate();
        return false;
    }
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    const int at = cursor.position();
    MailBlock block;
    block.address = address;
    block.text = chipDisplayText(address);
    block.start = at;
    block.end = at + block.text.size() - 1;
    block.next = at + block.text.size();
    // Chips stay in document order; those after the caret move on.
    int index = 0;
    while (index < m_blocks.size() && m_blocks[index].start < at) ++index;
    // Example: a chip at 0 to 20 and a new one of 21 characters inserted at 0: the old one moves
    // to 21 to 41 with next 42, and the new one takes index 0.
    for (int i = index; i < m_blocks.size(); ++i) {
        m_blocks[i].start += block.text.size();
        m_blocks[i].end += block.text.size();
        m_blocks[i].next += block.text.size();
    }
    m_blocks.insert(index, block);
    cursor.insertText(block.text);
    setTextCursor(cursor);
    return true;
}

void EMailInputTextEdit::acceptCompletion(const QString& address) {
    // The chip replaces what was typed. The typed text is gone even when the address turns out to
    // be a duplicate.
    takePendingText();
    insertChip(address);
}

bool EMailInputTextEdit::pasteAddresses(const QString& text) {
    QString list = text.simplified();
    static const QRegularExpression separators(QStringLiteral("[ ,\\n\\r]"));
    list.replace(separators, QStringLiteral(";"));
    QStringList parts;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString address = part.simplified();
        if (!address.isEmpty()) parts << address;
    }
    // All or nothing: one invalid part leaves the document unchanged.
    for (const QString& address : parts)
        if (!isValidAddress(address)) return false;
    // A selection is not replaced: the chips go in at its end.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.setPosition(cursor.selectionEnd());
        setTextCursor(cursor);
    }
    // Each insertion leaves the caret behind its chip, so the pasted order is kept. Duplicates are
    // skipped with a toast, and the result is still true.
    for (const QString& address : parts) insertChip(address);
    return !parts.isEmpty();
}

// Replaces QTextEdit's own insertion, so text arriving this way enters only as chips; a list with
// an invalid part is dropped without notice.
void EMailInputTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText()) pasteAddresses(source->text());
}

QStringList EMailInputTextEdit::addresses() const {
    QStringList list;
    for (const MailBlock& b : m_blocks) list << b.address;
    return list;
}

QStringList EMailInputTextEdit::chipTexts() const {
    QStringList list;
    // Built from the address, without the blanks a chip may carry, and without the ";", so that it
    // equals the trimmed parts EmailInputter::isEmpty() gets by splitting at ";".
    for (const MailBlock& b : m_blocks) list << chipDisplayText(b.address).chopped(1);
    return list;
}

// Text and records are cleared separately; a full reset needs clearAddresses() as well.
void EMailInputTextEdit::clearText() { clear(); }

void EMailInputTextEdit::clearAddresses() { m_blocks.clear(); }

int EMailInputTextEdit::chipEndingAt(int position) const {
    for (int i = 0; i < m_blocks.size(); ++i)
        if (m_blocks[i].next == position) return i;
    return -1;
}

// Only a selection that covers one chip exactly counts; part of a chip or several chips give -1.
int EMailInputTextEdit::selectedChip() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return -1;
    for (int i = 0; i < m_blocks.size(); ++i)
        if (m_blocks[i].start == cursor.selectionStart() && m_blocks[i].next == cursor.selectionEnd()) return i;
    return -1;
}

// index must be valid. The caret ends at the chip's next position, which for the last chip already
// lies past the chip area.
void EMailInputTextEdit::selectChip(int index) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(m_blocks[index].start);
    cursor.setPosition(m_blocks[index].next, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool EMailInputTextEdit::selectChipAt(int position) {
    for (int i = 0; i < m_blocks.size(); ++i) {
        // The position after a chip is not part of it: with chips at 0 to 20 and 21 to 41,
        // position 21 selects the second.
        if (m_blocks[i].start <= position && position <= m_blocks[i].end) {
            selectChip(i);
            qCDebug(lcHome) << "select block:" << m_blocks[i].address << m_blocks[i].start << m_blocks[i].end;
            return true;
        }
    }
    return false;
}

// Removes the text in [from, to) and brings the records in line. Removing 0 to 21 moves a chip
// that started at 21 back to 0.
void EMailInputTextEdit::removeRange(int from, int to) {
    if (to <= from) return;
    const int length = to - from;
    QVector<MailBlock> kept;
    for (MailBlock b : m_blocks) {
        if (b.next <= from) {
            kept.append(b);
        } else if (b.start >= to) {
            b.start -= length;
            b.end -= length;
            b.next -= length;
            kept.append(b);
        }
        // A chip the range touches is gone with its text.
    }
    // Stored before the text goes, because the removal fires textChanged, whose handler reads the
    // last chip's next.
    m_blocks = kept;
    QTextCursor cursor = textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

bool EMailInputTextEdit::deleteChips() {
    QTextCursor cursor = textCursor();
    const bool inChipArea = !m_blocks.isEmpty() && cursor.position() <= m_blocks.last().end;
    if (cursor.hasSelection()) {
        // A selection here that is not exactly one chip is refused; handleKey() then swallows the
        // key because of the selection.
        if (inChipArea && selectedChip() < 0) return false;
        removeRange(cursor.selectionStart(), cursor.selectionEnd());
        return true;
    }
    const int index = chipEndingAt(cursor.position());
    // No chip ends at the caret, so Backspace is left to the later checks and, in typed text, to
    // the base editor.
    if (index < 0) return false;
    removeRange(m_blocks[index].start, m_blocks[index].next);
    return true;
}

// True means the key is used up; false lets keyPressEvent() pass it to the base editor.
// EmailInputter::commitInput() also calls this directly with a made-up semicolon.
bool EMailInputTextEdit::handleKey(QKeyEvent* event) {
    const int key = event->key();
    QTextCursor cursor = textCursor();
    const int caret = cursor.position();
    if (key == Qt::Key_Left) {
        const int selected = selectedChip();
        if (selected >= 0) {
            // On the first chip, Left keeps that chip selected.
            selectChip(qMax(0, selected - 1));
            return true;
        }
        const int index = chipEndingAt(caret);
        if (index >= 0 && !cursor.hasSelection()) {
            selectChip(index);
            return true;
        }
    } else if (key == Qt::Key_Right) {
        const int selected = selectedChip();
        if (selected >= 0 && selected + 1 < m_blocks.size()) {
            selectChip(selected + 1);
            return true;
        }
        if (selected >= 0) {
            // The last chip: on to the text after it, if any.
            const int after = m_blocks[selected].next;
            // characterCount() includes the final paragraph separator, so the last caret position
            // is one less. With a chip ending at 20 and "bob" after it the count is 25; 21 is
            // below 24, so the caret goes to 21 and the key is used up.
            cursor.setPosition(after < document()->characterCount() - 1 ? after : document()->characterCount() - 1);
            setTextCursor(cursor);
            return after < document()->characterCount() - 1;
        }
        if (!cursor.hasSelection()) {
            for (int i = 0; i < m_blocks.size(); ++i) {
                if (m_blocks[i].start <= caret && caret <= m_blocks[i].end) {
                    selectChip(i);
                    return true;
                }
            }
        }
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Semicolon) {
        // Swallowed among the chips or with a selection. Otherwise the key only commits, so
        // neither a line break nor a bare ";" is typed, even when the address is invalid.
        if (cursor.hasSelection() || (!m_blocks.isEmpty() && caret <= m_blocks.last().end)) return true;
        commitPendingText();
        return true;
    } else if (key == Qt::Key_Backspace) {
        if (deleteChips()) return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteAddresses(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        return true;
    }
    // These would change the text without updating m_blocks, so they are blocked in the typed part
    // too.
    if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo) || event->matches(QKeySequence::Cut)) {
        return true;
    }
    // Other keys pass only without a selection and with the caret past the last chip's end; next
    // is the first position where typing is let through.
    return cursor.hasSelection() || (!m_blocks.isEmpty() && caret <= m_blocks.last().end);
}

void EMailInputTextEdit::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) {
        event->accept();
        return;
    }
    VLTextEdit::keyPressEvent(event);
}

void EMailInputTextEdit::mousePressEvent(QMouseEvent* event) {
    const int position = cursorForPosition(event->pos()).position();
    const int endOfText = document()->characterCount() - 1;
    if (position == endOfText) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
    } else {
        // A click inside the typed text finds no chip, and the caret stays where it was.
        selectChipAt(position);
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    event->accept();
}

// The base class gets no mouse event from these handlers, so dragging or double-clicking cannot
// make a selection that cuts through a chip.
void EMailInputTextEdit::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void EMailInputTextEdit::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void EMailInputTextEdit::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
