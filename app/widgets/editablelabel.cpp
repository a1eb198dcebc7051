/*
 * Shows one of two widgets in the same place: a label, or a line or text edit that is built for an
 * editable instance. The private object holds the options and the widgets, and its switchState
 * copies the text across when the state changes. The full text is kept in the label's tool tip;
 * the label's own text is a shortened form of it. The options come first, then createLayout, then
 * setText. While the user types, checkLength enforces the limit, and eventFilter decides whether
 * Return or a loss of focus ends editing.
 */
#include "widgets/editablelabel.h"

#include <QDebug>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "widgets/vllabel.h"

#define EDITABLE_LABEL_TRACE() qCDebug(lcWidgets).noquote() << Q_FUNC_INFO

class EditableLabelPrivate {
public:
    EditableLabelPrivate(EditableLabel* owner, bool editable);

    void initLayout();
    void createEditWidget();
    void switchState(bool toLabel);
    void setLabelText(const QString& text);
    void checkLength();
    int cursorPosition() const;
    void removeBefore(int position, int count);
    int countToRemove(const QString& text, int position, int excess) const;

    // The input box in use, or null.
    QWidget* editWidget() const;
    QString boxText() const;
    void setBoxText(const QString& text);
    int lengthOf(const QString& text) const;
    void showTip(QWidget* at, const QPoint& offset, const QString& tip) const;

    EditableLabel* owner;
    int maxLength = -1;
    bool bIsCharLength = false;
    // In pixels; used the next time the label's text is set.
    int maxDisplayWidth = 100;
    QString lengthTips;
    bool emptyAllowed = true;
    QString emptyTips;
    bool enterToFinish = true;
    bool editable;
    bool changeColor = false;
    bool singleLine = true;
    bool clickToEdit = true;
    bool focusOutToFinish = true;
    QRegExp regex;
    QTextEdit* textEdit = nullptr;  // children of the owner
    QLineEdit* lineEdit = nullptr;
    VLLabel* label = nullptr;
    // Set while checkLength edits the box, whose textChanged signal would otherwise call it again.
    bool checkingLength = false;
};

EditableLabelPrivate::EditableLabelPrivate(EditableLabel* owner, bool editable)
    : owner(owner),
      emptyTips(CVLLanguageManager::getInstance()->text(QStringLiteral("VL10054"), QString::fromUtf8("不允许为空"))),
      editable(editable) {}

// Null before createLayout, and after it when the label was built as not editable.
QWidget* EditableLabelPrivate::editWidget() const {
    if (singleLine) return lineEdit;
    return textEdit;
}

QString EditableLabelPrivate::boxText() const {
    if (singleLine) return lineEdit ? lineEdit->text() : QString();
    return textEdit ? textEdit->toPlainText() : QString();
}

// The change reaches checkLength through textChanged, so a text set by the program is cut to the
// limit like a typed one.
void EditableLabelPrivate::setBoxText(const QString& text) {
    if (singleLine) {
        if (lineEdit) lineEdit->setText(text);
    } else if (textEdit) {
        textEdit->setPlainText(text);
    }
}

// QString::size counts UTF-16 units, so a character outside the basic plane counts as 2 even in
// character mode. The text "a中" has length 2 in characters and 4 in bytes.
int EditableLabelPrivate::lengthOf(const QString& text) const {
    return bIsCharLength ? text.size() : text.toUtf8().size();
}

void EditableLabelPrivate::showTip(QWidget* at, const QPoint& offset, const QString& tip) const {
    if (tip.isEmpty()) return;
    QToolTip::showText(at->mapToGlobal(offset), tip, at);
}

void EditableLabelPrivate::initLayout() {
    EDITABLE_LABEL_TRACE();
    label = new VLLabel(owner);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The owner's size is read once, here; a later resize leaves the fixed height as it is.
    label->setMinimumWidth(owner->width());
    label->setFixedHeight(owner->height());
    label->setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QObject::connect(label, &VLLabel::clicked, owner, [this] {
        if (clickToEdit) switchState(false);
    });
    if (changeColor) label->setStyleSheet(QStringLiteral("color:#00aeff;"));

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(label, 1);
    if (editable) {
        createEditWidget();
        layout->addWidget(editWidget(), 1);
    }
    owner->setLayout(layout);
    switchState(true);
}

void EditableLabelPrivate::createEditWidget() {
    EDITABLE_LABEL_TRACE();
    if (singleLine) {
        lineEdit = new QLineEdit(owner);
        lineEdit->setMinimumWidth(owner->width());
        lineEdit->setFixedHeight(owner->height());
        lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(lineEdit, &QLineEdit::textChanged, owner, [this] { checkLength(); });
        lineEdit->installEventFilter(owner);
        lineEdit->setAlignment(Qt::AlignVCenter);
    } else {
        textEdit = new QTextEdit(owner);
        textEdit->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(textEdit, &QTextEdit::textChanged, owner, [this] { checkLength(); });
        textEdit->installEventFilter(owner);
        textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void EditableLabelPrivate::switchState(bool toLabel) {
    EDITABLE_LABEL_TRACE();
    if (!editable || !label) return;
    label->setEnabled(toLabel);
    label->setVisible(toLabel);
    QWidget* box = editWidget();
    if (box) {
        // Disabling a focused box runs its focus-out handling here, while
        // the label still shows the previous text.
        box->setEnabled(!toLabel);
        box->setVisible(!toLabel);
    }
    if (toLabel) {
        // Read after the box was disabled, since its focus-out handling may have replaced the
        // text: if blanks are refused and "Desk" was blanked, it has put "Desk" back by now.
        setLabelText(boxText());
    } else if (box) {
        // Editing starts from the full text, not the shortened one; a text of blanks alone opens
        // an empty box.
        const QString full = label->toolTip();
        setBoxText(full.trimmed().isEmpty() ? QString() : full);
        if (textEdit && box == textEdit) {
            textEdit->moveCursor(QTextCursor::End);
            textEdit->setFocus();
        }
    }
    // Matters when editing starts: on the way to the label the box is disabled, and Qt gives a
    // disabled widget no focus.
    if (box) box->setFocus();
}

void EditableLabelPrivate::setLabelText(const QString& text) {
    EDITABLE_LABEL_TRACE();
    if (!label) return;
    // This line and the next belong together: text() reads the tool tip, so a label text set
    // without it would leave the old value in force.
    label->setText(QFontMetrics(owner->font()).elidedText(text, Qt::ElideRight, maxDisplayWidth));
    label->setToolTip(text);
}

int EditableLabelPrivate::cursorPosition() const {
    if (singleLine) return lineEdit->cursorPosition();
    return textEdit->textCursor().position();
}

// Needs 0 <= count <= position. Both branches edit in place, which keeps the undo history that
// setBoxText would clear; with position 5 and count 2, the units at 3 and 4 go.
void EditableLabelPrivate::removeBefore(int position, int count) {
    if (singleLine) {
        lineEdit->setSelection(position - count, count);
        lineEdit->backspace();
    } else {
        QTextCursor cursor = textEdit->textCursor();
        cursor.setPosition(position - count);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        textEdit->setTextCursor(cursor);
    }
}

// Returns a count of UTF-16 units, which may free more than the excess. In byte mode, with "ab中"
// (5 bytes), a limit of 4 and the cursor at the end, the excess is 1; taking 中 frees 3 bytes and
// the result is 1.
int EditableLabelPrivate::countToRemove(const QString& text, int position, int excess) const {
    // Whole characters before `position`, one at a time as a backspace
    // would take them, until the excess is gone.
    int count = 0;
    while (excess > 0 && position - count > 0) {
        int size = 1;
        const int last = position - count - 1;
        // A surrogate pair goes as a whole, since half of it would be invalid text.
        if (last > 0 && text.at(last).isLowSurrogate() && text.at(last - 1).isHighSurrogate()) size = 2;
        excess -= lengthOf(text.mid(last - size + 1, size));
        count += size;
    }
    return count;
}

// Cuts before the cursor first, where typed or pasted text has just gone in. With a limit of 5
// characters, "abcdefgh" and the cursor after "b", the excess is 3: "ab" goes, "cdefgh" is still 1
// over, and the end is cut to leave "cdefg".
void EditableLabelPrivate::checkLength() {
    if (checkingLength || maxLength < 0 || !editWidget()) return;
    const QString text = boxText();
    const int excess = lengthOf(text) - maxLength;
    if (excess <= 0) return;
    // What a backspace per extra character would leave, in one change: a
    // long paste costs one edit, not one per character.
    checkingLength = true;
    const int position = qBound(0, cursorPosition(), text.size());
    const int count = countToRemove(text, position, excess);
    if (count > 0) removeBefore(position, count);
    const QString rest = boxText();
    const int left = lengthOf(rest) - maxLength;
    if (left > 0) {
        // Not enough before the cursor: the end goes too.
        setBoxText(rest.left(rest.size() - countToRemove(rest, rest.size(), left)));
    }
    checkingLength = false;
    showTip(editWidget(), QPoint(0, 0), lengthTips);
}

EditableLabel::EditableLabel(QWidget* parent, bool editable)
    : QWidget(parent), d(std::make_unique<EditableLabelPrivate>(this, editable)) {
    EDITABLE_LABEL_TRACE();
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

EditableLabel::~EditableLabel() = default;

void EditableLabel::createLayout(bool singleLine, bool clickToEdit, bool focusOutToFinish) {
    EDITABLE_LABEL_TRACE();
    // A second call is ignored, together with its options.
    if (d->label) return;
    d->singleLine = singleLine;
    d->clickToEdit = clickToEdit;
    d->focusOutToFinish = focusOutToFinish;
    d->initLayout();
}

void EditableLabel::setEditable(bool editable, bool changeColor) {
    EDITABLE_LABEL_TRACE();
    d->editable = editable;
    d->changeColor = changeColor;
}

void EditableLabel::allowEmpty(bool value, const QString& tips) {
    EDITABLE_LABEL_TRACE();
    d->emptyAllowed = value;
    d->emptyTips = tips;
}

void EditableLabel::handSwitch(bool toLabel) {
    EDITABLE_LABEL_TRACE();
    d->switchState(toLabel);
}

void EditableLabel::setMaxDisplayWidth(int width) {
    EDITABLE_LABEL_TRACE();
    d->maxDisplayWidth = width;
}

void EditableLabel::setEnterToFinish(bool enterToFinish) {
    EDITABLE_LABEL_TRACE();
    d->enterToFinish = enterToFinish;
}

void EditableLabel::setMaxLength(int length, bool bIsCharLength) {
    EDITABLE_LABEL_TRACE();
    d->maxLength = length;
    d->bIsCharLength = bIsCharLength;
}

void EditableLabel::setLengthTips(const QString& tips) {
    EDITABLE_LABEL_TRACE();
    d->lengthTips = tips;
}

void EditableLabel::setTextRegex(const QRegExp& regexp) {
    EDITABLE_LABEL_TRACE();
    d->regex = regexp;
}

// Emits no textChanged; that signal is kept for edits found at a focus loss. Before createLayout
// there is nothing to fill and the text is dropped.
void EditableLabel::setText(const QString& text) {
    EDITABLE_LABEL_TRACE();
    d->setLabelText(text);
    if (d->editable) d->setBoxText(text);
}

QString EditableLabel::text() const {
    EDITABLE_LABEL_TRACE();
    return d->label ? d->label->toolTip() : QString();
}

QString EditableLabel::editText() const {
    EDITABLE_LABEL_TRACE();
    if (!d->editable) return d->label ? d->label->text() : QString();
    return d->boxText();
}

bool EditableLabel::isEditing() const {
    EDITABLE_LABEL_TRACE();
    QWidget* box = d->editWidget();
    // isHidden reports the box's own state, even while the window around it is not shown.
    return box && !box->isHidden();
}

// The point is in the coordinates of the widget now shown, label or box, not of this one.
bool EditableLabel::isContain(QPoint point) const {
    EDITABLE_LABEL_TRACE();
    if (d->label && !d->label->isHidden()) return d->label->rect().contains(point);
    QWidget* box = d->editWidget();
    return box && box->rect().contains(point);
}

// Hides the non-virtual QWidget::clearFocus; taking the focus from the box starts the focus-out
// handling in eventFilter.
void EditableLabel::clearFocus() {
    EDITABLE_LABEL_TRACE();
    QWidget* box = d->editWidget();
    if (d->label && d->label->isHidden() && box) box->clearFocus();
}

void EditableLabel::undo() {
    EDITABLE_LABEL_TRACE();
    if (!d->editable) return;
    if (d->singleLine) {
        if (d->lineEdit) d->lineEdit->undo();
    } else if (d->textEdit) {
        d->textEdit->undo();
    }
}

QLineEdit* EditableLabel::getLineEdit() const {
    EDITABLE_LABEL_TRACE();
    return d->lineEdit;
}

VLLabel* EditableLabel::getLabelWidget() {
    EDITABLE_LABEL_TRACE();
    return d->label;
}

bool EditableLabel::eventFilter(QObject* watched, QEvent* event) {
    QWidget* box = d->editWidget();
    if (!box || watched != box) return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress && d->enterToFinish) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A text the pattern refuses stays in the box, as at a focus out,
            // rather than showing on the label unreported.
            if (!d->regex.isEmpty() && !d->regex.exactMatch(d->boxText())) {
                event->accept();
                return true;
            }
            // If the box has the focus, disabling it runs the focus-out branch below, so
            // textChanged for a changed, accepted text comes before enterKeyPressed.
            d->switchState(true);
            event->accept();
            emit enterKeyPressed();
            return true;
        }
    }

    if (event->type() == QEvent::FocusOut) {
        const QString text = d->boxText();
        if (!d->emptyAllowed && text.simplified().isEmpty()) {
            // Refused: nothing is reported (a listener would store the blank
            // name); the box goes back to the full text and the tip shows.
            d->setBoxText(d->label ? d->label->toolTip() : QString());
            // The box was filled first because this switch copies its text to the label. It
            // happens even when focusOutToFinish is off.
            d->switchState(true);
            setFocus();
            activateWindow();
            // After the focus has settled: any focus change hides a tool tip.
            QTimer::singleShot(0, this, [this] { d->showTip(this, QPoint(0, height()), d->emptyTips); });
            return QWidget::eventFilter(watched, event);
        }
        // A text the pattern refuses is not reported, and this branch leaves the box open.
        if (!d->regex.isEmpty() && !d->regex.exactMatch(text)) return QWidget::eventFilter(watched, event);
        // The full text, not the elided one, or a long text would be reported
        // at every focus out.
        if (text != this->text()) emit textChanged(text);
        // The signal went out before this switch, so inside a directly connected slot text() still
        // returns the old value; the new one is the argument.
        if (d->focusOutToFinish) d->switchState(true);
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
