/*
 * Turns a request into a box, queues it, and decides afresh at every change of the queue which
 * single box is on screen. The three show methods build and set up a box, then enqueue() appends
 * it and calls showNext(), which sorts, hides, places and shows. The loop closes through
 * QObject::destroyed: a box leaves m_queue only once it has been destroyed, and that calls
 * showNext() again.
 */
#include "widgets/messageboxmanage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "shell/uithread.h"
#include "widgetkit/focuser.h"
#include "widgets/meessageboxcell.h"

MessageboxManage* MessageboxManage::getInstance() {
    // Kept until the process ends, like the boxes' callers expect.
    static MessageboxManage* instance = new MessageboxManage;
    return instance;
}

MeessageBoxCell* MessageboxManage::makeBox(const QString& title, const QString& text, int focusButton, int iconType) {
    auto* box = new MeessageBoxCell(nullptr);  // deletes itself when closed
    box->setWindowTitle(title);
    box->setText(text);
    box->setFocusButton(focusButton);
    box->setIconType(iconType);
    connect(box, &QObject::destroyed, this, &MessageboxManage::onMessageBoxClosed);
    return box;
}

void MessageboxManage::enqueue(MeessageBoxCell* box, int id, QWidget* parent, MessageBoxCallback callback,
                               const QPoint& position) {
    MessageBoxItem item;
    item.id = id;
    item.box = box;
    item.parent = parent;
    // A null QPointer cannot tell a parent that died from one never given, and place() needs the
    // difference.
    item.hadParent = parent != nullptr;
    item.callback = std::move(callback);
    item.position = position;
    m_queue.append(item);
    showNext();
}

void MessageboxManage::showInformation(MessageBoxInfo info) {
    VL_ASSERT_UI_THREAD();
    MeessageBoxCell* box = makeBox(info.title, info.text, info.focusButton, info.iconType);
    box->setSingleButton();
    enqueue(box, info.id, info.parent, std::move(info.callback), info.position);
}

void MessageboxManage::showQuestion(MessageBoxInfo info) {
    VL_ASSERT_UI_THREAD();
    MeessageBoxCell* box = makeBox(info.title, info.text, info.focusButton, info.iconType);
    box->bindCloseToCancel();
    enqueue(box, info.id, info.parent, std::move(info.callback), info.position);
}

void MessageboxManage::showCustomQuestion(MessageBoxCustomInfo info) {
    VL_ASSERT_UI_THREAD();
    MeessageBoxCell* box = makeBox(info.title, info.text, info.focusButton, info.iconType);
    box->bindCloseToCancel();
    box->setOkButtonText(info.okText);
    box->setCancelButtonText(info.cancelText);
    enqueue(box, info.id, info.parent, std::move(info.callback), info.position);
}

void MessageboxManage::place(const MessageBoxItem& item) const {
    MeessageBoxCell* box = item.box;
    if (QWidget* parent = item.parent.data()) {
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        // With the parent's centre at (500, 400), a 300 x 200 box goes to (350, 300).
        box->move(centre.x() - box->width() / 2, centre.y() - box->height() / 2);
        return;
    }
    // The position names the box's centre, and (0, 0) counts as none given.
    if (!item.hadParent && item.position != QPoint(0, 0)) {
        box->move(item.position - box->rect().center());
        return;
    }
    // No parent, or one that has gone since: the middle of the primary screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        box->move(area.width() / 2 - box->width() / 2, area.height() / 2 - box->height() / 2);
    }
}

void MessageboxManage::showNext() {
    if (QCoreApplication::closingDown()) return;
    // Sent before the empty check so that listeners also hear the count fall to 0.
    emit queuedCountChanged(m_queue.size());
    if (m_queue.isEmpty()) return;
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const MessageBoxItem& a, const MessageBoxItem& b) { return a.id < b.id; });
    // The box on screen is hidden too: a newcomer with a lower id takes its place, and it returns
    // once that one is gone.
    for (const MessageBoxItem& item : qAsConst(m_queue)) item.box->hide();
    // A box that has answered or is closing waits only for its deletion.
    const auto next = std::find_if(m_queue.cbegin(), m_queue.cend(),
                                   [](const MessageBoxItem& item) { return !item.box->finished(); });
    if (next == m_queue.cend()) return;
    // A copy, so that the calls below do not depend on a reference into m_queue, which a nested
    // enqueue or removal would invalidate.
    const MessageBoxItem first = *next;
    place(first);
    first.box->setReplyCallback(first.callback);
    first.box->setModal(true);
    Focuser(first.box).show();
}

void MessageboxManage::closeAll() {
    VL_ASSERT_UI_THREAD();
    // Iterates over a copy because a box destroyed during close() makes onMessageBoxClosed() erase
    // from m_queue.
    const QVector<MessageBoxItem> items = m_queue;
    for (const MessageBoxItem& item : items) {
        if (item.box) item.box->close();
    }
}

void MessageboxManage::onMessageBoxClosed(QObject* obj) {
    // The derived part of the box is already gone when destroyed is emitted, so obj is only
    // compared by address.
    const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                 [obj](const MessageBoxItem& item) { return static_cast<QObject*>(item.box) == obj; });
    if (it != m_queue.end()) m_queue.erase(it);
    showNext();
}
