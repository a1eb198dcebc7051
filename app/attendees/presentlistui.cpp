/*
 * Builds the attendee panel and turns its button clicks into conference messages. The constructor
 * lays out the form, attaches the list delegate and registers for language changes;
 * connectMeetingSignals must follow before the panel tracks a meeting, since it connects the
 * controller's signals and picks the buttons that suit the local user's right. After that data
 * runs both ways: clicks go out through the message writer, with the lock, marking and presenter
 * buttons changing face at once, while controller signals reach the slots and set the same faces
 * through setLockState, setMarkState and setPresenterState. PresentListUIPrivate holds the state
 * both directions share.
 */
#include "attendees/presentlistui.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <charconv>
#include <vector>

#include "attendees/attendeeservices.h"
#include "attendees/presentcellmenu.h"
#include "attendees/presentlistdelegate.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vllabel.h"
#include "widgets/vllistview.h"
#include "widgets/vlmovable.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"
#include "widgets/vltoast.h"

// Holds the panel's widgets and its view of the room. The raw pointers own nothing: the widgets
// made in build hang below the panel in Qt's parent tree, which deletes them.
class PresentListUIPrivate {
public:
    // The form.
    QWidget* frame = nullptr;
    VlTitleBar* titleBar = nullptr;
    VLListView* list = nullptr;
    QWidget* bottomHolder = nullptr;
    VlMovable* bottomBar = nullptr;
    VLPushButton* muteAll = nullptr;
    VLPushButton* lock = nullptr;
    VLPushButton* mark = nullptr;
    VLPushButton* presenter = nullptr;

    // Belongs to someone else, so it is a QPointer: once that widget is deleted this reads null
    // and hostNotifySlot falls back to a toast without an anchor.
    QPointer<QWidget> toastAnchor;
    PresentListDelegate* delegate = nullptr;
    // Runs for kApplyGuardMs after a click on the presenter button; while it is active, further
    // clicks are dropped.
    VLDelayTimer* guard = nullptr;
    BYTE wbMarkState = 0;
    // The current room's states, as last known to this panel.
    bool roomLocked = false;
    bool allowAllMark = false;
    // The title's translated text, read again on a language change.
    QString titleText;

    static VLPushButton* button(QWidget* parent, const char* name) {
        auto* b = new VLPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(35, 35);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return b;
    }

    // Creates the widget tree only; handlers, texts and states are added by the constructor
    // afterwards. Sizes here depend on one another, because the frame and the bottom bar are
    // placed by hand and not by a layout.
    void build(PresentListUI* q) {
        q->setObjectName(QStringLiteral("PresentListUI"));
        q->resize(300, 480);
        q->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        q->setMinimumSize(300, 360);
        q->setProperty("type", QStringLiteral("floatWidget"));
        frame = new QWidget(q);
        frame->setObjectName(QStringLiteral("widget"));
        // Leaves a one-pixel edge around the frame: 300 - 2 = 298 and 480 - 2 = 478. Change these
        // together with the resize above.
        frame->setGeometry(1, 1, 298, 478);
        auto* vertical = new QVBoxLayout(frame);
        vertical->setObjectName(QStringLiteral("verticalLayout"));
        vertical->setSpacing(0);
        vertical->setContentsMargins(0, 0, 0, 0);
        titleBar = new VlTitleBar(frame, true);
        titleBar->setObjectName(QStringLiteral("titleWidget"));
        titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        titleBar->setMinimumHeight(40);
        vertical->addWidget(titleBar);
        list = new VLListView(frame);
        list->setObjectName(QStringLiteral("presenterList"));
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        vertical->addWidget(list);
        bottomHolder = new QWidget(frame);
        bottomHolder->setObjectName(QStringLiteral("widget_2"));
        bottomHolder->setMinimumHeight(45);
        vertical->addWidget(bottomHolder);
        bottomBar = new VlMovable(bottomHolder);
        bottomBar->setObjectName(QStringLiteral("widget_3"));
        // Its holder has no layout, so the width repeats the frame's 298 and has to change with
        // it.
        bottomBar->setGeometry(0, -1, 298, 45);
        bottomBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        bottomBar->setMinimumHeight(45);
        auto* h2 = new QHBoxLayout(bottomBar);
        h2->setObjectName(QStringLiteral("horizontalLayout_2"));
        h2->setSpacing(0);
        h2->setContentsMargins(0, 0, 0, 0);
        auto* buttons = new QHBoxLayout();
        buttons->setObjectName(QStringLiteral("layout_bottom"));
        buttons->setSpacing(0);
        muteAll = button(bottomBar, "PresentListUI_muteAllBtn");
        lock = button(bottomBar, "PresentListUI_lockRoomBtn");
        mark = button(bottomBar, "PresentListUI_allowMarkBtn");
        presenter = button(bottomBar, "PresentListUI_cancelPresentBtn");
        buttons->addWidget(muteAll);
        buttons->addWidget(lock);
        buttons->addWidget(mark);
        buttons->addWidget(presenter);
        // Takes up the width the buttons leave, keeping them on the left. Hidden buttons use no
        // space in a box layout, so a participant's single presenter button moves to the left edge
        // too.
        buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        h2->addLayout(buttons);
    }
};

namespace {

// Null when there is no conference container, so the result has to be tested before use.
IUserManager* users() {
    IConfDataContainer* c = AttendeeServices::container();
    return c ? c->GetUserManager() : nullptr;
}

}  // namespace

// The order matters in places: the delegate must exist before onLanguageChanged, which asks it for
// the row count, and the listener is registered last, when everything a language change touches
// has been built.
PresentListUI::PresentListUI(QWidget* parent) : MeetingSubUI(parent), d(std::make_unique<PresentListUIPrivate>()) {
    d->build(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    d->list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->titleBar->excludeSiblingButtons();
    d->titleBar->clearHandlers();
    d->titleBar->setVisibleItems(19);
    // Installed after clearHandlers, so that the clearing cannot take this handler away again.
    d->titleBar->setExitHandler([this] { return close(); });
    // The title is ours (a translated word and a count), never rich text.
    d->titleBar->titleLabel()->setTextFormat(Qt::PlainText);
    d->titleText = AttendeeServices::text("VL10162", QStringLiteral("参会人"));
    d->titleBar->titleLabel()->setText(d->titleText);
    for (VLPushButton* b : {d->muteAll, d->lock, d->mark, d->presenter}) d->bottomBar->excludeButton(b);
    // A frameless window has no system title bar to drag, so both bars are given the whole panel
    // as the widget to move.
    d->titleBar->setMoveWidget(this);
    d->bottomBar->setMoveWidget(this);
    connect(d->muteAll, &QPushButton::clicked, this, &PresentListUI::onMuteAllAudioBtnClicked);
    connect(d->lock, &QPushButton::clicked, this, &PresentListUI::onLockRoomBtnClicked);
    connect(d->mark, &QPushButton::clicked, this, &PresentListUI::onAllowWBMarkBtnClicked);
    connect(d->presenter, &QPushButton::clicked, this, &PresentListUI::onApplySpeakBtnClicked);
    d->lock->setQssState(0);
    setPresenterState(0);
    d->delegate = new PresentListDelegate(this);
    d->list->setDelegate(d->delegate);
    d->list->setDelayedRefresh(true);
    setMarkState(false);
    d->guard = new VLDelayTimer(this);
    d->guard->setSingleShot(true);
    connect(d->guard, &VLDelayTimer::timeout, d->guard, &VLDelayTimer::stop);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// The language manager keeps a plain listener registration, so it has to be withdrawn before the
// panel is gone.
PresentListUI::~PresentListUI() { CVLLanguageManager::getInstance()->removeListener(this); }

PresentListDelegate* PresentListUI::listDelegate() const { return d->delegate; }
VLListView* PresentListUI::listView() const { return d->list; }
VlTitleBar* PresentListUI::titleBar() const { return d->titleBar; }
VLPushButton* PresentListUI::muteAllButton() const { return d->muteAll; }
VLPushButton* PresentListUI::lockButton() const { return d->lock; }
VLPushButton* PresentListUI::markButton() const { return d->mark; }
VLPushButton* PresentListUI::presenterButton() const { return d->presenter; }
VLDelayTimer* PresentListUI::applyGuard() const { return d->guard; }

// Call it once per panel: connect adds a further connection on each call, and every slot would
// then run twice per signal. Without a container, or when the local user can't be looked up, it
// returns early and leaves the buttons as they are.
void PresentListUI::connectMeetingSignals() {
    if (MeetingController* src = AttendeeServices::meetingSignals()) {
        connect(src, &MeetingController::hostNotifySignal, this, &PresentListUI::hostNotifySlot);
        connect(src, &MeetingController::userEnter, this, &PresentListUI::userEnterSlot);
        connect(src, &MeetingController::userLeave, this, &PresentListUI::userLeaveSlot);
        connect(src, &MeetingController::userDataState, this, &PresentListUI::onUserDateState);
        connect(src, &MeetingController::userWBMarkState, this, &PresentListUI::onUserWBMarkState);
        connect(src, &MeetingController::setRoomLock, this, &PresentListUI::OnSetRoomLock);
        connect(src, &MeetingController::allowAllWBMarkState, this, &PresentListUI::OnAllowAllWBMarkState);
    }
    IConfDataContainer* c = AttendeeServices::container();
    if (!c) return;
    if (RoomInfo* room = c->GetCurrentRoomInfo()) setLockState(room->Lock != 0);
    IUserManager* u = c->GetUserManager();
    RoomUserInfo me;
    if (!u || u->GetUser(u->GetLocalUserID(), me) != 1) return;
    // Right 3 is the host here: it keeps mute-all, lock and marking and loses the presenter
    // button. Others get the reverse, until onUserDateState gives a presenter two of the buttons
    // back.
    if (me.Right == 3) {
        d->presenter->hide();
    } else {
        d->muteAll->hide();
        d->lock->hide();
        d->mark->hide();
    }
}

void PresentListUI::setToastAnchor(QWidget* widget) { d->toastAnchor = widget; }

// Takes the count from the delegate, so the delegate must already have handled an entry or
// departure when this runs. Qt calls directly connected slots in the order they were connected.
// The count also goes out as a signal for displays outside the panel.
void PresentListUI::refreshTitleName() {
    if (!d->delegate) {
        qCDebug(lcMeeting) << "PresentListUI::refreshTitleName listDelegate is nullptr";
        return;
    }
    const int n = d->delegate->userCount();
    emit sig_refreshTitleCount(n);
    // Runs on every entry and departure: one buffer, and the count written
    // without QString::number's locale machinery.
    char digits[12];
    // The longest int, -2147483648, needs 11 characters, so 12 suffice and the error code can be
    // ignored. to_chars writes no terminating zero; the length has to come from end. For n = 12
    // the title becomes the word followed by (12), with two characters reserved for the brackets.
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    QString title;
    title.reserve(d->titleText.size() + static_cast<int>(end - digits) + 2);
    title += d->titleText;
    title += QLatin1Char('(');
    title += QLatin1String(digits, static_cast<int>(end - digits));
    title += QLatin1Char(')');
    d->titleBar->titleLabel()->setText(title);
}

// Falls back to 0 without a delegate, the same value the delegate gives for a user it has no entry
// for.
BYTE PresentListUI::userAudioState(DWORD userId) { return d->delegate ? d->delegate->audioStateOf(userId) : 0; }

// Texts are chosen from the stored flags, so a language change keeps the lock and marking states.
// The plain title is set first and then replaced by refreshTitleName with the one that carries the
// count.
void PresentListUI::onLanguageChanged() {
    d->titleText = AttendeeServices::text("VL10162", QStringLiteral("参会人"));
    d->titleBar->titleLabel()->setText(d->titleText);
    refreshTitleName();
    d->lock->setToolTip(d->roomLocked ? AttendeeServices::text("VL10128", QStringLiteral("允许全部进入"))
                                      : AttendeeServices::text("VL10500", QStringLiteral("锁定会议室")));
    d->muteAll->setToolTip(AttendeeServices::text("VL10130", QStringLiteral("全场静音")));
    d->mark->setToolTip(d->allowAllMark ? AttendeeServices::text("VL10378", QStringLiteral("禁止白板标注"))
                                        : AttendeeServices::text("VL10129", QStringLiteral("允许白板标注")));
}

// Keeps flag, button face and tooltip in step; change the lock state through here. The tooltip
// names what a click will do, not the present state: a locked room offers to let everyone in.
void PresentListUI::setLockState(bool locked) {
    d->roomLocked = locked;
    d->lock->setQssState(locked ? 1 : 0);
    d->lock->setToolTip(locked ? AttendeeServices::text("VL10128", QStringLiteral("允许全部进入"))
                               : AttendeeServices::text("VL10500", QStringLiteral("锁定会议室")));
}

void PresentListUI::setMarkState(bool allowed) {
    d->allowAllMark = allowed;
    d->mark->setQssState(allowed ? 1 : 0);
    d->mark->setToolTip(allowed ? AttendeeServices::text("VL10378", QStringLiteral("禁止白板标注"))
                                : AttendeeServices::text("VL10129", QStringLiteral("允许白板标注")));
}

// State 0 offers to apply; 1 (applied) and 2 (presenting) both offer to cancel, which is also what
// onApplySpeakBtnClicked does for them.
void PresentListUI::setPresenterState(int state) {
    if (!d->presenter) return;
    d->presenter->setQssState(state);
    d->presenter->setToolTip(state != 0 ? AttendeeServices::text("VL10171", QStringLiteral("取消主讲"))
                                        : AttendeeServices::text("VL10359", QStringLiteral("申请主讲")));
}

void PresentListUI::onMuteAllAudioBtnClicked() {
    IConfDataContainer* c = AttendeeServices::container();
    IUserManager* u = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!u || !writer) return;
    std::vector<RoomUserInfo> list;
    u->GetUserList(list, kUserListWithLocal);
    for (const RoomUserInfo& r : list) {
        // Hosts (Right 3) and the current presenter (DataState 2) keep their sound. A participant
        // who has merely applied, DataState 1, is muted like the rest, and one whose audio state
        // is already 0 gets no message.
        if (r.Right != 3 && r.DataState != 2 && r.Audio.State != 0)
            writer->WriteUserAudioState(r.UserID, r.Audio.MediaID, 0);
    }
}

void PresentListUI::onLockRoomBtnClicked() {
    IConfDataContainer* c = AttendeeServices::container();
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!writer) return;
    // The new value is worked out before setLockState overwrites roomLocked. The button changes
    // without waiting for an answer; if the controller then reports the same lock through
    // OnSetRoomLock, setting it again changes nothing.
    const bool lock = !d->roomLocked;
    setLockState(lock);
    writer->WriteRoomLock(lock ? 1 : 0);
}

void PresentListUI::onAllowWBMarkBtnClicked() {
    IConfDataContainer* c = AttendeeServices::container();
    IUserManager* u = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!u || !writer) return;
    // The face can stand in for allowAllMark because setMarkState sets both: face 1 means marking
    // is allowed, so this click forbids it.
    const bool allowed = d->mark->qssState() != 1;
    setMarkState(allowed);
    std::vector<RoomUserInfo> list;
    u->GetUserList(list, kUserListWithLocal);
    for (const RoomUserInfo& r : list) {
        // Writes only real changes. Allowing raises users at 0 to 2 and skips those at another
        // value; forbidding takes users at 2 back to 0, but leaves a host's own right alone.
        if (allowed && r.WBMarkState == 0)
            writer->WriteUserWBMarkState(r.UserID, 2);
        else if (!allowed && r.WBMarkState == 2 && r.Right != 3)
            writer->WriteUserWBMarkState(r.UserID, 0);
    }
    // The users' rights and the room's value are separate messages. This one carries the room's
    // value in the encoding OnAllowAllWBMarkState reads, where 2 means allowed.
    writer->WriteAllowAllWBMarkState(allowed ? 2 : 0);
}

void PresentListUI::onApplySpeakBtnClicked() {
    // A click during the guard time is dropped, not queued, so quick double clicks cannot send an
    // application and its withdrawal together.
    if (d->guard->isActive()) return;
    d->guard->start(kApplyGuardMs);
    IConfDataContainer* c = AttendeeServices::container();
    IUserManager* u = c ? c->GetUserManager() : nullptr;
    if (!u) return;
    // From 0 the click applies (1); from 1 it withdraws the application and from 2 it gives up
    // presenting, both by sending 0.
    const int next = d->presenter->qssState() == 0 ? 1 : 0;
    setPresenterState(next);
    if (IConfMsgWriter* writer = c->GetMsgWriter())
        writer->WriteUserDataState(u->GetLocalUserID(), static_cast<BYTE>(next));
}

// Acts on the local user's new DataState, and only when the notification is about that user and
// the user is not a host. The toast depends on the old state as well, which is why the button is
// updated last.
void PresentListUI::hostNotifySlot(DWORD dwStateUserID) {
    IUserManager* u = users();
    RoomUserInfo who;
    RoomUserInfo me;
    if (u && u->GetUser(dwStateUserID, who) == 1 && u->GetLocalUser(me) == 1 && dwStateUserID == me.UserID &&
        me.Right != 3) {
        // The button's face is the state before this notification. With DataState now 0, a face of
        // 1 means the application was refused and 2 means presenting was ended. A face of 0, as
        // after the user's own cancelling click, leaves the text empty and shows no toast.
        const int q = d->presenter ? d->presenter->qssState() : 0;
        if (me.DataState == 0) {
            QString text;
            if (q == 1)
                text = AttendeeServices::text("VL10062", QStringLiteral("主席拒绝了你的主讲申请。"));
            else if (q != 0)
                text = AttendeeServices::text("VL10115", QStringLiteral("你被取消主讲。"));
            if (!text.isEmpty()) {
                if (d->toastAnchor)
                    VLToast::getInstance()->showToastOnWidget(d->toastAnchor, text, kToastMs);
                else
                    VLToast::getInstance()->showToast(text, kToastMs);
            }
        } else if (me.DataState == 2) {
            // onUserDateState shows a presenter the marking button, so its face and tooltip are
            // set again from the room's last known value.
            setMarkState(d->allowAllMark);
            VLToast::getInstance()->showToast(AttendeeServices::text("VL10105", QStringLiteral("你已获得主讲权。")),
                                              kToastMs);
        }
        setPresenterState(me.DataState);
    }
    d->guard->stop();
}

// A participant who becomes presenter (state 2) gets mute-all and marking; any other state hides
// them again. Lock stays with the host, whose buttons are fixed in connectMeetingSignals, hence
// the early return for Right 3.
void PresentListUI::onUserDateState(DWORD dwStateUserID, BYTE bDataState) {
    RoomUserInfo me;
    if (!AttendeeServices::localUser(me) || me.Right == 3 || dwStateUserID != me.UserID) return;
    const bool presenter = bDataState == 2;
    d->muteAll->setVisible(presenter);
    d->mark->setVisible(presenter);
}

void PresentListUI::onUserWBMarkState(DWORD, BYTE bWBMarkState) {
    // One user's right says nothing about the room's allow-all value, which
    // the marking button shows.
    d->wbMarkState = bWBMarkState;
}

void PresentListUI::OnSetRoomLock(BYTE lock) { setLockState(lock != 0); }

// Only 2 counts as allowed, matching what onAllowWBMarkBtnClicked writes.
void PresentListUI::OnAllowAllWBMarkState(int allow) { setMarkState(allow == 2); }

void PresentListUI::userEnterSlot(RoomUserInfo& userInfo) {
    if (userInfo.TerminalType != 8) refreshTitleName();
}

void PresentListUI::userLeaveSlot(RoomUserInfo userInfo) {
    if (userInfo.TerminalType != 8) refreshTitleName();
}

// The row menu is a shared instance, so the panel takes it down itself and does not leave it open
// behind a closed window. hideEvent covers the panel being hidden without being closed.
void PresentListUI::closeEvent(QCloseEvent* event) {
    presentCellMenu::instance()->close();
    MeetingSubUI::closeEvent(event);
}

void PresentListUI::hideEvent(QHideEvent* event) {
    presentCellMenu::instance()->hidePopup();
    MeetingSubUI::hideEvent(event);
}
