/*
 * Joins a text editor that turns typed addresses into chips with a floating list of suggestions.
 * The editor reports its unfinished text through startTyping; that text filters the proxy model,
 * and the list is shown or hidden by the number of rows left. An event filter sees the editor's
 * keys first: it moves through or takes a row, and lets the remaining keys reach the editor.
 * Losing focus or a left click in the watched widget commits the unfinished text through the
 * editor's own key handling.
 */
#include "invite/emailinputter.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "invite/emailinputtextedit.h"
#include "invite/mailboxfilterproxymodel.h"

EmailInputter::EmailInputter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_edit = new EMailInputTextEdit(this);
    m_edit->setTabChangesFocus(true);
    m_edit->installEventFilter(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("email_listview"));
    m_list->installEventFilter(this);
    m_list->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_filter = new MailboxFilterProxyModel(m_list);
    m_list->setModel(m_filter);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The list is a window of its own, placed under the editor when shown.
    layout->addWidget(m_edit);
    connect(m_list, &QListView::clicked, this, [this] { takeCurrentRow(); });
    connect(m_edit, &EMailInputTextEdit::startTyping, this, [this](const QString& text) { onStartTyping(text); });
    connect(m_edit, &EMailInputTextEdit::finishTyping, this, [this] { onFinishTyping(); });
    if (parent != nullptr) watchWidget(parent);
}

// m_watched is a plain pointer used again here, so a widget given to watchWidget() must outlive
// this object or be replaced first, by another widget or null.
EmailInputter::~EmailInputter() {
    if (m_watched != nullptr) m_watched->removeEventFilter(this);
}

void EmailInputter::setCompletionModel(QStandardItemModel* model) {
    m_source = model;
    m_filter->setSourceModel(model);
}

void EmailInputter::watchWidget(QWidget* widget) {
    if (m_watched != nullptr) m_watched->removeEventFilter(this);
    m_watched = widget;
    if (widget != nullptr) widget->installEventFilter(this);
}

QTextEdit* EmailInputter::textEdit() const { return m_edit; }

QString EmailInputter::text() const { return m_edit->toPlainText(); }

void EmailInputter::clear() { m_edit->clear(); }

void EmailInputter::commitInput() {
    if (m_edit->toPlainText().endsWith(QLatin1Char(';'))) return;
    // The key goes straight to handleKey(), past the event filter. The editor ignores it while
    // text is selected or the caret stands among the chips.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Semicolon, Qt::NoModifier, QString());
    m_edit->handleKey(&key);
}

bool EmailInputter::isEmpty() const {
    QStringList parts = m_edit->toPlainText().split(QLatin1Char(';'));
    for (int i = parts.size() - 1; i >= 1; --i)
        if (parts[i].trimmed().isEmpty()) parts.removeAt(i);
    const QStringList chips = m_edit->chipTexts();
    for (int i = parts.size() - 1; i >= 0; --i)
        if (chips.contains(parts[i].trimmed())) parts.removeAt(i);
    return parts.isEmpty();
}

QStringList EmailInputter::addresses() const { return m_edit->addresses(); }

// One row or none gives 27, two rows 66 and nine rows 220, which is the cap for longer lists as
// well.
int EmailInputter::popupHeight(int rows) {
    if (rows <= 1) return kRowHeight + 5;
    return qMin(kMaxPopupHeight, kRowHeight + kRowHeight * rows);
}

void EmailInputter::onStartTyping(const QString& text) {
    // Kept for moveSelection(), which does nothing while no text is being typed.
    m_filterText = text;
    if (text.isEmpty()) {
        m_list->hide();
        return;
    }
    m_filter->setFilterText(text);
    if (m_source != nullptr && m_filter->rowCount() > 0) {
        showPopup();
    } else {
        m_list->hide();
    }
}

void EmailInputter::onFinishTyping() {
    m_filterText.clear();
    m_list->hide();
}

void EmailInputter::showPopup() {
    m_list->setFixedWidth(m_edit->width());
    m_list->setFixedHeight(popupHeight(m_filter->rowCount()));
    // The list is a top-level window, so its position is in screen coordinates and has to be
    // worked out again after the editor moves.
    m_list->move(m_edit->mapToGlobal(QPoint(0, 0)) + QPoint(0, m_edit->height()));
    m_list->show();
}

void EmailInputter::moveSelection(bool up) {
    const int rows = m_filter->rowCount();
    if (m_source == nullptr || rows == 0 || m_filterText.isEmpty()) return;
    const QModelIndex current = m_list->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // Wraps at both ends. With three rows, Down from row 2 gives 3 % 3 = 0; Up from row 0 gives
    // -1, since C++ keeps the sign in %, and the next line turns it into 2.
    int target = (up ? row - 1 : row + 1) % rows;
    if (target < 0) target = rows - 1;
    const QModelIndex index = m_filter->index(target, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void EmailInputter::takeCurrentRow() {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) return;
    const QString address = current.data(Qt::DisplayRole).toString();
    m_edit->acceptCompletion(address);
    m_list->hide();
}

bool EmailInputter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
                case Qt::Key_Up:
                    moveSelection(true);
                    return true;
                case Qt::Key_Down:
                    moveSelection(false);
                    return true;
                // Swallowed, so a space cannot be typed into an address.
                case Qt::Key_Space:
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    // With no row to take, the key goes on to the editor, which commits the typed
                    // text.
                    if (m_list->isVisible() && m_list->currentIndex().isValid()) {
                        takeCurrentRow();
                        return true;
                    }
                    break;
                default:
                    break;
            }
            // The editor's own key handling runs in its keyPressEvent.
            return false;
        }
        if (event->type() == QEvent::FocusOut) {
            commitInput();
            // Must follow commitInput(): text that is no valid address is put back and reported
            // again, which can reopen the list.
            m_list->hide();
        }
        return false;
    }
    if (watched == m_watched && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (m_list->isVisible()) showPopup();
        commitInput();
    }
    return QWidget::eventFilter(watched, event);
}
