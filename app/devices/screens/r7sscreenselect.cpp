/*
 * Runs a dialog with two lists: the meeting's participants at the left and the chosen ones at the
 * right. The left list is filled through the delegate's items, the right one with a cell widget
 * for each row, and selectedUserIds holds the choice in the order it was made. init resets all
 * three and connects the meeting's signals; from then on clicks, joins and leaves change the
 * lists, and updateSelectedCount brings the label in line. OK and Cancel only set the accepted
 * flag and close, so the caller reads the result afterwards.
 */
#include "devices/screens/r7sscreenselect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/r7appcontext.h"
#include "devices/screens/r7sscreenlistcelldata.h"
#include "devices/screens/r7sscreenlistdelegate.h"
#include "devices/screens/r7sscreenlistrightcell.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingcontroller.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vllabel.h"
#include "widgets/vllistview.h"
#include "widgets/vltitlebar.h"

namespace {
QString lan(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}
// Null when there is no data container; init tests for it and then shows empty lists.
IUserManager* users() {
    IConfDataContainer* container = R7AppContext::dataContainer();
    return container ? container->GetUserManager() : nullptr;
}
// The wait restarts with each join: joins at 0, 300 and 600 ms are listed together at 1100 ms.
constexpr int kJoinBatchMs = 500;
constexpr int kTelephone = 8;
}  // namespace

// State and widgets of the dialog. The widgets belong to their Qt parents, while the delegate and
// the timer are held by value and end with this object, which is before the dialog's base class
// deletes its children.
class R7SScreenSelectPrivate {
public:
    R7SScreenSelect* q = nullptr;
    bool accepted = false;
    // Kept in step with the rows of the right list: addSelectedUser and onRightCellDeleted change
    // both.
    QVector<long> selectedUserIds;
    int screenIndex = -1;
    VLDelayTimer batchTimer;
    // Joined participants waiting for the timer; they are in neither list until flushEnteredUsers
    // runs.
    QList<RoomUserInfo> enteredUsers;
    R7SScreenListDelegate delegate;
    VlTitleBar* title = nullptr;
    QWidget* content = nullptr;
    QLabel* leftLabel = nullptr;
    VLListView* left = nullptr;
    QLabel* arrow = nullptr;
    QLabel* rightLabel = nullptr;
    QLabel* count = nullptr;
    QListWidget* right = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    // Kept so that init can drop the earlier connections before it makes new ones.
    QMetaObject::Connection enter, leave, click, timer;

    // Creates the widgets and layouts without texts or handlers; the constructor adds those
    // afterwards because setTexts and the connections use the pointers set here.
    void build() {
        q->resize(600, 540);
        title = new VlTitleBar(q, true);
        title->setObjectName(QStringLiteral("sscreen_titleWidget"));
        title->setGeometry(1, 1, 598, 40);
        title->setFixedHeight(40);
        content = new QWidget(q);
        content->setObjectName(QStringLiteral("sscreen_content"));
        // Leaves one pixel free at the sides and the bottom: 1 + 598 ends at 599 of 600, and 40 +
        // 499 at 539 of 540.
        content->setGeometry(1, 40, 598, 499);
        auto* box = new QWidget(content);
        box->setObjectName(QStringLiteral("verticalLayoutWidget"));
        box->setGeometry(0, 0, 608, 501);
        auto* main = new QVBoxLayout(box);
        main->setObjectName(QStringLiteral("layout_content"));
        main->setContentsMargins(0, 0, 0, 0);
        auto* lists = new QHBoxLayout;
        lists->setObjectName(QStringLiteral("layout_list"));
        lists->setContentsMargins(20, 0, 20, 0);

        auto* leftColumn = new QVBoxLayout;
        leftColumn->setObjectName(QStringLiteral("layout_left_list"));
        auto* leftHead = new QHBoxLayout;
        leftHead->setObjectName(QStringLiteral("horizontalLayout"));
        leftHead->setContentsMargins(0, 10, 0, 10);
        leftLabel = new QLabel(box);
        leftLabel->setObjectName(QStringLiteral("layout_label_left_selected"));
        leftHead->addWidget(leftLabel);
        leftColumn->addLayout(leftHead);
        left = new VLListView(box);
        left->setObjectName(QStringLiteral("sscreen_list_left"));
        left->setFixedSize(260, 385);
        leftColumn->addWidget(left);
        lists->addLayout(leftColumn);

        auto* middle = new QVBoxLayout;
        middle->setObjectName(QStringLiteral("layout_middle"));
        middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        arrow = new QLabel(box);
        arrow->setObjectName(QStringLiteral("sscreen_arrow"));
        arrow->setMinimumSize(14, 23);
        arrow->setFixedHeight(23);
        middle->addWidget(arrow);
        middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        lists->addLayout(middle);

        auto* rightColumn = new QVBoxLayout;
        rightColumn->setObjectName(QStringLiteral("layout_right_lsit"));
        auto* rightHead = new QHBoxLayout;
        rightHead->setObjectName(QStringLiteral("layout_label_right_selected"));
        rightHead->setContentsMargins(0, 10, 0, 10);
        rightLabel = new QLabel(box);
        rightLabel->setObjectName(QStringLiteral("layout_label_right_selected_2"));
        count = new QLabel(box);
        count->setObjectName(QStringLiteral("lbl_selected"));
        rightHead->addWidget(rightLabel);
        rightHead->addWidget(count);
        rightHead->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        rightColumn->addLayout(rightHead);
        right = new QListWidget(box);
        right->setObjectName(QStringLiteral("sscreen_list_right"));
        right->setFixedSize(260, 385);
        rightColumn->addWidget(right);
        lists->addLayout(rightColumn);
        main->addLayout(lists);

        auto* buttons = new QHBoxLayout;
        buttons->setObjectName(QStringLiteral("layout_button"));
        const QMargins bm = buttons->contentsMargins();
        buttons->setContentsMargins(bm.left(), 10, 20, 10);
        buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        ok = new QPushButton(box);
        ok->setObjectName(QStringLiteral("sscreen_btn_ok"));
        ok->setMinimumSize(100, 30);
        ok->setProperty("type", QStringLiteral("left"));
        cancel = new QPushButton(box);
        cancel->setObjectName(QStringLiteral("sscreen_btn_cancel"));
        cancel->setMinimumSize(100, 30);
        cancel->setProperty("type", QStringLiteral("right"));
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        main->addLayout(buttons);
    }

    // Index 2 puts "2" in the place of %1. A text without the placeholder passes through
    // unchanged, whereas QString::arg would print a warning.
    QString titleText() const {
        return lan("VL10483", "选择视频(显示器%1)").replace(QStringLiteral("%1"), QString::number(screenIndex));
    }

    void setTexts() {
        leftLabel->setText(lan("VL10162", "参会人"));
        rightLabel->setText(lan("VL10208", "已选参会人："));
        ok->setText(lan("VL10376", "确认"));
        cancel->setText(lan("VL10170", "取消"));
        if (title->titleLabel()) title->titleLabel()->setText(titleText());
    }
};

R7SScreenSelect::R7SScreenSelect(QWidget* parent) : QDialog(parent), m_d(std::make_unique<R7SScreenSelectPrivate>()) {
    // build gives its widgets this dialog as parent through q, so q must be set first.
    m_d->q = this;
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7SScreenSelect"));
    m_d->build();
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // A dialog of its own (no sub-window on Linux, where it stops keys).
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_d->title->excludeSiblingButtons();
    m_d->title->clearHandlers();
    m_d->title->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    // The title bar's exit takes the same path as the Cancel button and so leaves the choice
    // unaccepted.
    m_d->title->setExitHandler([this] {
        onCancelBtnClicked();
        return true;
    });
    m_d->left->setDelegate(&m_d->delegate);
    // One timeout for each start, so a batch is flushed once.
    m_d->batchTimer.setSingleShot(true);
    connect(m_d->cancel, &QPushButton::clicked, this, &R7SScreenSelect::onCancelBtnClicked);
    connect(m_d->ok, &QPushButton::clicked, this, &R7SScreenSelect::onOkBtnClicked);
    m_d->setTexts();
    CVLLanguageManager::getInstance()->addListener(this);
}

R7SScreenSelect::~R7SScreenSelect() {
    disconnect(m_d->leave);
    disconnect(m_d->enter);
    CVLLanguageManager::getInstance()->removeListener(this);
    // The list view goes before its delegate (a member here, the view a child).
    delete m_d->left;
    m_d->left = nullptr;
    m_d->delegate.clearData(false);
}

// Can be called again on the same dialog: flag, connections, lists and choice are reset before the
// participants are read. The order matters further down, since the given ids are added to a right
// list that must already be empty.
void R7SScreenSelect::init(int screenIndex, const QVector<long>& userIds) {
    // Each close answers for itself: a chooser left by Escape or closed by
    // the page is not taken for the previous confirmation.
    m_d->accepted = false;
    // Without this, a second init would leave two connections and run the handler twice for one
    // click. On the first call the connection is still a default one, and disconnecting it does
    // nothing.
    disconnect(m_d->click);
    m_d->click = connect(&m_d->delegate, &R7SScreenListDelegate::sig_clickRoomUser, this, [this](RoomUserInfo user) {
        addSelectedUser(user);
        updateSelectedCount();
    });
    disconnect(m_d->leave);
    disconnect(m_d->enter);
    // With no meeting controller the left list stays as filled below and follows no joins or
    // leaves.
    if (MeetingController* manager = R7AppContext::meetingManager()) {
        m_d->leave = connect(manager, &MeetingController::userLeave, this, &R7SScreenSelect::onUserLeave);
        m_d->enter = connect(manager, &MeetingController::userEnter, this, &R7SScreenSelect::onUserEnter);
    }
    disconnect(m_d->timer);
    m_d->timer = connect(&m_d->batchTimer, &VLDelayTimer::timeout, this, &R7SScreenSelect::flushEnteredUsers);
    m_d->delegate.clearData(true);
    m_d->right->clear();
    m_d->selectedUserIds.clear();
    // Set before the title, because titleText reads it.
    m_d->screenIndex = screenIndex;
    if (m_d->title->titleLabel()) m_d->title->titleLabel()->setText(m_d->titleText());
    setWindowTitle(m_d->titleText());
    std::vector<RoomUserInfo> list;
    IUserManager* m = users();
    if (m) m->GetUserList(list, kUserListWithLocal);
    for (const RoomUserInfo& user : list) m_d->delegate.addData(new R7SScreenListCellData(user), true);
    // Sent once after the loop, when all the items are in place, and not for an empty list.
    if (!list.empty()) emit m_d->delegate.dataChanged();
    for (long id : userIds) {
        RoomUserInfo user;
        // Ids that GetUser does not find are dropped: given 5 and 7 with 7 gone, only 5 is chosen.
        // An id given twice is stopped by addSelectedUser.
        if (m && m->GetUser(static_cast<DWORD>(id), user)) addSelectedUser(user);
    }
    updateSelectedCount();
}

bool R7SScreenSelect::isAccepted() const { return m_d->accepted; }

// Still holds the choice after a cancel, so the caller checks isAccepted before using it.
QVector<long> R7SScreenSelect::selectedUserIds() const { return m_d->selectedUserIds; }

VLListView* R7SScreenSelect::leftList() const { return m_d->left; }
QListWidget* R7SScreenSelect::rightList() const { return m_d->right; }
QLabel* R7SScreenSelect::countLabel() const { return m_d->count; }
QPushButton* R7SScreenSelect::okButton() const { return m_d->ok; }
QPushButton* R7SScreenSelect::cancelButton() const { return m_d->cancel; }
VlTitleBar* R7SScreenSelect::titleBar() const { return m_d->title; }
// Points into the private object and is valid only as long as the dialog lives.
R7SScreenListDelegate* R7SScreenSelect::delegate() const { return &m_d->delegate; }

void R7SScreenSelect::onLanguageChanged() { m_d->setTexts(); }

// Adds the id and a right-hand row together, and returns false without a change when the id is
// already chosen, as on a second click on the same participant. The caller updates the count, so
// that init can add several and do it once.
bool R7SScreenSelect::addSelectedUser(const RoomUserInfo& user) {
    const long id = static_cast<long>(user.UserID);
    if (m_d->selectedUserIds.contains(id)) return false;
    m_d->selectedUserIds.append(id);
    auto* cell = new R7SScreenListRightCell(m_d->right);
    connect(cell, &R7SScreenListRightCell::cellDeleted, this, &R7SScreenSelect::onRightCellDeleted);
    cell->setRoomUser(user);
    cell->show();
    auto* item = new QListWidgetItem;
    // onRightCellDeleted finds the row by this text, which must match the id text that the cell
    // emits.
    item->setData(Qt::UserRole, QString::number(id));
    // The row takes its height from this hint, not from the widget placed in it.
    item->setSizeHint(cell->size());
    m_d->right->addItem(item);
    m_d->right->setItemWidget(item, cell);
    return true;
}

// Shows chosen over listed, for example "2/5", and has to run after a change to either list.
void R7SScreenSelect::updateSelectedCount() {
    m_d->count->setText(
        QStringLiteral("%1/%2").arg(m_d->selectedUserIds.size()).arg(m_d->delegate.viewDataList().size()));
}

// Only queues the participant; flushEnteredUsers does the listing. Terminals of type kTelephone
// are not queued, so their joins never reach the left list.
void R7SScreenSelect::onUserEnter(RoomUserInfo& userInfo) {
    if (userInfo.TerminalType == kTelephone) return;
    m_d->batchTimer.stop();
    m_d->enteredUsers.append(userInfo);
    m_d->batchTimer.start(kJoinBatchMs);
}

// Moves the queued joins into the left list, tells the view once for the whole batch, then empties
// the queue so that the next batch does not add them again.
void R7SScreenSelect::flushEnteredUsers() {
    m_d->batchTimer.stop();
    for (const RoomUserInfo& user : m_d->enteredUsers) {
        // A participant who rejoins replaces its earlier item: listed once.
        const QString key = QString::number(user.UserID);
        if (VLListViewData* old = m_d->delegate.findData(key)) {
            // Taken out of the delegate before it is deleted, so that the delegate is not left
            // with a dangling pointer.
            m_d->delegate.removeData(old);
            delete old;
        }
        m_d->delegate.addData(new R7SScreenListCellData(user), true);
    }
    if (!m_d->enteredUsers.isEmpty()) emit m_d->delegate.dataChanged();
    m_d->enteredUsers.clear();
    updateSelectedCount();
}

// Removes the participant from the three places that can hold it: the right list with the choice,
// the left list, and the queue of joins.
void R7SScreenSelect::onUserLeave(RoomUserInfo userInfo) {
    const QString key = QString::number(userInfo.UserID);
    onRightCellDeleted(key);
    onLeftCellDeleted(key);
    // Someone who joins and leaves within the 500 ms is still queued; left there, the next flush
    // would list a participant who has gone.
    for (int i = 0; i < m_d->enteredUsers.size(); ++i) {
        if (m_d->enteredUsers[i].UserID == userInfo.UserID) {
            m_d->enteredUsers.removeAt(i);
            break;
        }
    }
    updateSelectedCount();
}

// Serves both the remove icon and onUserLeave. The left list is not touched, so a participant
// removed by the icon can be chosen again; a key with no row changes nothing in the right list.
void R7SScreenSelect::onRightCellDeleted(QString key) {
    m_d->selectedUserIds.removeOne(key.toLong());
    bool removed = false;
    // The index moves on only when a row stays: after row 1 of three is taken, the former row 2
    // stands at 1 and must be looked at next.
    for (int i = 0; i < m_d->right->count();) {
        QListWidgetItem* item = m_d->right->item(i);
        if (item->data(Qt::UserRole).toString() == key) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete m_d->right->takeItem(i);
            m_d->selectedUserIds.removeAll(key.toLong());
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) updateSelectedCount();
}

// Deletes the item and tells the view, or returns early when the key is not listed. It does not
// update the count, which onUserLeave does at its end.
void R7SScreenSelect::onLeftCellDeleted(QString key) {
    VLListViewData* data = m_d->delegate.findData(key);
    m_d->delegate.removeData(data);
    if (data == nullptr) return;
    delete data;
    emit m_d->delegate.dataChanged();
}

// close ends a visible QDialog as rejected, so the result of exec is the same for both buttons and
// only this flag tells them apart. It is set before closing so that it is right by the time exec
// returns.
void R7SScreenSelect::onOkBtnClicked() {
    m_d->accepted = true;
    close();
}

void R7SScreenSelect::onCancelBtnClicked() {
    m_d->accepted = false;
    close();
}
