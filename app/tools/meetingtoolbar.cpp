/*
 * Runs the meeting's button bar, which moves between a normal parent and a sharing parent and
 * opens and closes the side windows. switchTo does the move and decides which buttons show;
 * switchToShare and restoreFromShare wrap it and remember the mode to return to. connectUI takes
 * the side windows, and their signals and an event filter bring the button looks back in line when
 * a window goes away. Those looks also serve as state: hidePopWidget reads them to choose what to
 * hide and leaves marks in the settings for reShowPopWidget. The recording buttons follow the
 * recorder's state.
 */
#include "tools/meetingtoolbar.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSettings>
#include <QStyle>

#include "actions/iconfrecorder.h"
#include "attendees/presentpushbutton.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "im/vlmeetingstatus.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vlnologininvitationmgr.h"
#include "panels/qml/meetingfunction.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollswinmgr.h"
#include "shell/appservices.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/imeetingwindow.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "shell/vlsignaler.h"
#include "tools/chatpushbutton.h"
#include "tools/recordui.h"
#include "widgets/floatchildui.h"
#include "widgets/meetingsubui.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

namespace {
QString text(const char* key, const char* defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

// These two names pick the settings store in which hidePopWidget leaves its marks. reShowPopWidget
// has to open the same pair to find them.
const char* const kHideOrg = "Share";
const char* const kHideApp = "HideWidget";
}  // namespace

// Holds the widgets and state behind MeetingToolbar. The buttons belong to Qt's parent tree under
// the toolbar, so plain pointers do; the parents and side windows belong to others and are held by
// QPointer, which turns null when they are destroyed.
class MeetingToolbarPrivate {
public:
    explicit MeetingToolbarPrivate(MeetingToolbar* owner) : q(owner) {}
    virtual ~MeetingToolbarPrivate() = default;

    void setupUi();
    VLPushButton* makeButton(VLPushButton* button, const char* name);

    MeetingToolbar* q;
    // The mode to return to after sharing; only switchToShare writes it.
    int savedMode = MeetingToolbar::kModeNone;
    // The last mode given to switchTo, stored even when it is outside the handled range.
    int mode = MeetingToolbar::kModeNone;
    // Home of the toolbar in modes 0 to 2; shareParent is its home while sharing.
    QPointer<QWidget> normalParent;
    QPointer<QWidget> shareParent;
    QPointer<MeetingSubUI> chatUi;
    // True while hidePopWidget hides the side windows for a capture: their
    // buttons keep their looks until the windows come back.
    bool hidingForCapture = false;
    QPointer<MeetingSubUI> presentListUi;
    QPointer<MeetingSubUI> inviteUi;
    QPointer<FloatChildUi> shareChooseUi;
    QPointer<RecordUi> recordUi;
    QPointer<ExtraScreenSettingDialog> extraScreenDlg;
    QHBoxLayout* layout = nullptr;
    QPushButton* chatPushBtn = nullptr;
    // The chat button with its unread badge; the holder sits in the layout.
    ChatPushButton* chatHolder = nullptr;
    PresentPushButton* presentBtn = nullptr;
    VLPushButton* shareBtn = nullptr;
    VLPushButton* inviteBtn = nullptr;
    VLPushButton* recordstart = nullptr;
    VLPushButton* recordstop = nullptr;
    VLPushButton* recordpausecontinue = nullptr;
    PresentPushButton* pollBtn = nullptr;
    VLPushButton* extraScreenBtn = nullptr;
    VLPushButton* r7Btn = nullptr;
    // The layout's left margin as first built. switchTo puts it back on all four sides after share
    // mode has set them to 0.
    int savedMargin = 0;

    // Null means the application's container is used; see container().
    IConfDataContainer* container = nullptr;
    // When host or checks is null, onRecordStartClicked falls back on the meeting manager.
    IMeetingUiHost* host = nullptr;
    MeetingFunction* checks = nullptr;
    // Counts the calls of flustRecordTip, including those that find no recorder.
    int recordRefreshes = 0;
};

// Returns the button it was given, so that creating and preparing it fit in one expression. For
// the buttons that sit inside a holder the result is ignored.
VLPushButton* MeetingToolbarPrivate::makeButton(VLPushButton* button, const char* name) {
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(40, 40);
    button->setQssState(0, true);
    return button;
}

// Cannot run from the private constructor: createChatButton stores the holder through the
// toolbar's own d pointer, which is set only once this object is complete.
void MeetingToolbarPrivate::setupUi() {
    chatPushBtn = q->createChatButton();
    chatPushBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chatPushBtn->setFixedSize(40, 40);
    q->setLook(chatPushBtn, 0);
    QObject::connect(chatPushBtn, &QPushButton::clicked, q, &MeetingToolbar::onChatClicked);

    presentBtn = new PresentPushButton(q);
    makeButton(presentBtn->button(), "userBtn");
    presentBtn->tipsLabel()->setObjectName(QStringLiteral("userBtn_tip"));
    QObject::connect(presentBtn->button(), &QPushButton::clicked, q, &MeetingToolbar::onPresentClicked);

    shareBtn = makeButton(new VLPushButton(q), "shareBtn");
    QObject::connect(shareBtn, &QPushButton::clicked, q, &MeetingToolbar::onShareClicked);
    inviteBtn = makeButton(new VLPushButton(q), "inviteBtn");
    QObject::connect(inviteBtn, &QPushButton::clicked, q, &MeetingToolbar::activeInviteUI);
    extraScreenBtn = makeButton(new VLPushButton(q), "extraScreenBtn");
    QObject::connect(extraScreenBtn, &QPushButton::clicked, q, [this] {
        if (!extraScreenDlg) return;
        // The look is set from the state before the toggle: a hidden dialog is about to open, so
        // the button gets 1.
        q->setLook(extraScreenBtn, extraScreenDlg->isHidden() ? 1 : 0);
        if (extraScreenDlg->isVisible()) {
            extraScreenDlg->close();
            return;
        }
        extraScreenDlg->refresh();
        extraScreenDlg->showSubUi();
        extraScreenDlg->activateWindow();
        QPoint centre;
        MeetingController* manager = MeetingSide::meetingManager();
        if (manager && manager->meetingWindow()) {
            QWidget* window = manager->meetingWindow();
            centre = window->mapToGlobal(window->rect().center());
        } else {
            centre = MeetingScreens::availableGeometry().center();
        }
        // move takes the top left corner, so half the size is taken off. A 600 by 400 dialog
        // centred on (960, 540) goes to (660, 340).
        extraScreenDlg->move(centre - QPoint(extraScreenDlg->width() / 2, extraScreenDlg->height() / 2));
    });
    recordpausecontinue = makeButton(new VLPushButton(q), "recordpausecontinue");
    QObject::connect(recordpausecontinue, &QPushButton::clicked, q, &MeetingToolbar::onRecordPauseClicked);
    recordstart = makeButton(new VLPushButton(q), "recordstart");
    QObject::connect(recordstart, &QPushButton::clicked, q, &MeetingToolbar::onRecordStartClicked);
    recordstop = makeButton(new VLPushButton(q), "recordstop");
    QObject::connect(recordstop, &QPushButton::clicked, q, &MeetingToolbar::onRecordStopClicked);
    // The meeting window connects the device button; it has no action here.
    r7Btn = makeButton(new VLPushButton(q), "r7Btn");

    pollBtn = new PresentPushButton(q);
    makeButton(pollBtn->button(), "pollBtn");
    pollBtn->tipsLabel()->setObjectName(QStringLiteral("pollBtn_tip"));
    QObject::connect(pollBtn->button(), &QPushButton::clicked, q, &MeetingToolbar::activePollUI);

    // All three start hidden; hideRecordBtn or a recording click shows the ones that fit the
    // recorder's state.
    recordstart->hide();
    recordstop->hide();
    recordpausecontinue->hide();
    recordstart->setToolTip(text("VL10224", "录制"));
    recordstop->setToolTip(text("VL10037", "停止录制"));
    r7Btn->setToolTip(text("VL10428", "设备"));

    layout = new QHBoxLayout;
    // Equal stretches at both ends keep the row centred. Hidden buttons take no space, so the row
    // closes up when a mode hides some.
    layout->addStretch(10);
    layout->addWidget(inviteBtn);
    layout->addWidget(presentBtn);
    layout->addWidget(shareBtn);
    layout->addWidget(chatHolder);
    layout->addWidget(recordstart);
    layout->addWidget(recordpausecontinue);
    layout->addWidget(recordstop);
    layout->addWidget(extraScreenBtn);
    layout->addWidget(r7Btn);
    layout->addWidget(pollBtn);
    layout->addStretch(10);
    q->setLayout(layout);
    // Read after setLayout on purpose: the default margin comes from the style of the widget that
    // carries the layout, and without a widget it would read as 0.
    savedMargin = layout->contentsMargins().left();
}

MeetingToolbar::MeetingToolbar(QWidget* parent) : QWidget(parent), d(std::make_unique<MeetingToolbarPrivate>(this)) {
    setObjectName(QStringLiteral("MeetingToolbar"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Must come before onLanguageChanged, which uses the buttons unchecked. Registering as a
    // listener comes last for the same reason.
    d->setupUi();
    GuiCommon::setWidgetQss(this, QStringLiteral("meetingtoolbar.qss"));
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Ends the registration made in the constructor, so that no language change reaches a destroyed
// toolbar.
MeetingToolbar::~MeetingToolbar() { CVLLanguageManager::getInstance()->removeListener(this); }

// Has two results: the holder is kept in d for the layout, and the button inside it is returned
// for the click connection and the look.
QPushButton* MeetingToolbar::createChatButton() {
    // The holder styles its button and badge with "chatpushbutton.qss".
    d->chatHolder = new ChatPushButton(this);
    return d->chatHolder->getChatBtn();
}

ChatPushButton* MeetingToolbar::chatPushBtn() const { return d->chatHolder; }

void MeetingToolbar::setChatUi(MeetingSubUI* chatUi) { attachChatUi(chatUi); }

// Replaces the chat window. The old one is detached first, so its events no longer touch the
// button; null only detaches.
void MeetingToolbar::attachChatUi(MeetingSubUI* chatUi) {
    if (d->chatUi) {
        d->chatUi->removeEventFilter(this);
        // The null slot drops all connections from this signal to the toolbar, which is the only
        // way to reach the lambda connected below.
        disconnect(d->chatUi, &MeetingSubUI::closed, this, nullptr);
    }
    d->chatUi = chatUi;
    if (!chatUi) return;
    connect(chatUi, &MeetingSubUI::closed, this, [this] { setLook(d->chatPushBtn, 0); });
    chatUi->installEventFilter(this);
}

void MeetingToolbar::onLanguageChanged() {
    d->inviteBtn->setToolTip(text("VL10489", "邀请"));
    d->shareBtn->setToolTip(text("VL10137", "共享"));
    // On the holder, so that its unread badge shows it too.
    d->chatHolder->setToolTip(text("VL10402", "聊天"));
    d->presentBtn->setToolTip(text("VL10162", "参会人"));
    d->extraScreenBtn->setToolTip(text("VL10537", "分屏"));
    d->r7Btn->setToolTip(text("VL10428", "设备"));
    d->recordstop->setToolTip(text("VL10037", "停止录制"));
    d->recordstart->setToolTip(text("VL10224", "录制"));
    d->pollBtn->setToolTip(text("VL00918", "投票"));
    // The pause button's tip depends on the recorder's state, so it is refreshed here instead of
    // being set to a fixed text.
    flustRecordTip();
}

// Gives -1 for a null button and for one whose look was never set, which keeps both apart from the
// real looks 0 and 1.
int MeetingToolbar::look(const QWidget* button) {
    if (!button) return -1;
    const QVariant value = button->property("qssState");
    return value.isValid() ? value.toInt() : -1;
}

// Sets the look that the style sheet goes by. A VLPushButton has its own setter; other buttons,
// such as the chat button, get a dynamic property.
void MeetingToolbar::setLook(QWidget* button, int state) {
    if (!button) return;
    if (auto* vl = qobject_cast<VLPushButton*>(button)) {
        vl->setQssState(state, true);
        return;
    }
    // Skips a needless restyle. A fresh button reads -1, so its first look of 0 is still stored.
    if (look(button) == state) return;
    button->setProperty("qssState", state);
    // Qt does not apply property selectors again when a property changes, so the button is
    // unpolished and polished to pick up the new rule.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// Only stores the parents; the toolbar itself moves at the next switchTo.
void MeetingToolbar::setParentWidgets(QWidget* normalParent, QWidget* shareParent) {
    qCDebug(lcMeeting) << "MeetingToolbar::setParentWidgets " << normalParent << shareParent;
    d->normalParent = normalParent;
    d->shareParent = shareParent;
}

// Any argument may be null, and that window's button then has nothing to open. The member slots
// use unique connections, so a repeated call does not double them. Qt cannot check lambdas that
// way, but these only set a look, and doing that twice gives the same result.
void MeetingToolbar::connectUI(MeetingSubUI* chatUi, MeetingSubUI* presentListUi, FloatChildUi* shareChooseUi,
                               MeetingSubUI* inviteUi, RecordUi* recordUi, ExtraScreenSettingDialog* extraScreenDlg) {
    qCDebug(lcMeeting) << "MeetingToolbar::connectUI " << chatUi << "," << presentListUi << "," << shareChooseUi << ","
                       << inviteUi << "," << recordUi << "," << extraScreenDlg;
    attachChatUi(chatUi);
    d->presentListUi = presentListUi;
    d->shareChooseUi = shareChooseUi;
    d->inviteUi = inviteUi;
    d->recordUi = recordUi;
    d->extraScreenDlg = extraScreenDlg;

    if (MeetingController* manager = MeetingSide::meetingManager())
        connect(manager, &MeetingController::userDataState, this, &MeetingToolbar::onUserDataState,
                Qt::UniqueConnection);
    if (presentListUi)
        connect(presentListUi, &MeetingSubUI::closed, this, [this] { setLook(d->presentBtn->button(), 0); });
    if (inviteUi) connect(inviteUi, &MeetingSubUI::closed, this, [this] { setLook(d->inviteBtn, 0); });
    // Both invitation managers are connected, because invitationMgr chooses between them by login
    // state at the moment of the click.
    if (VlInvitationMgr* mgr = VlInvitationMgr::getInstance())
        connect(mgr, &VlInvitationMgr::invitationClose, this, &MeetingToolbar::slotInvitationClose,
                Qt::UniqueConnection);
    if (VlNoLoginInvitationMgr* mgr = VlNoLoginInvitationMgr::getInstance())
        connect(mgr, &VlNoLoginInvitationMgr::noLoginInvitationClose, this, &MeetingToolbar::slotInvitationClose,
                Qt::UniqueConnection);
    if (PollsWinMgr* mgr = PollsWinMgr::getInstance())
        connect(mgr, &PollsWinMgr::pollWinClose, this, &MeetingToolbar::slotPollWinClose, Qt::UniqueConnection);
    if (PollsImpl* polls = PollsImpl::getInstance())
        connect(polls, &PollsImpl::noPollCountChanged, this, &MeetingToolbar::slotNoPollCountChanged,
                Qt::UniqueConnection);
    if (extraScreenDlg) connect(extraScreenDlg, &MeetingSubUI::closed, this, [this] { setLook(d->extraScreenBtn, 0); });
    // The chooser reports both showing and hiding, so the share button follows it even when it was
    // not opened by a click here.
    if (shareChooseUi) {
        connect(shareChooseUi, &FloatChildUi::signalHide, this, [this] { setLook(d->shareBtn, 0); });
        connect(shareChooseUi, &FloatChildUi::signalShow, this, [this] { setLook(d->shareBtn, 1); });
    }
    // The chat window is not in this list because attachChatUi has already installed the filter on
    // it.
    for (QWidget* watched : {static_cast<QWidget*>(shareChooseUi), static_cast<QWidget*>(presentListUi),
                             static_cast<QWidget*>(inviteUi), static_cast<QWidget*>(extraScreenDlg)})
        if (watched) watched->installEventFilter(this);
}

bool MeetingToolbar::eventFilter(QObject* watched, QEvent* event) {
    // A panel being destroyed still sends Hide, by then a plain QWidget: it is
    // none of ours any more, and a typed pointer to it must not be formed.
    if (!qobject_cast<MeetingSubUI*>(watched) && !qobject_cast<FloatChildUi*>(watched))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Hide && d->shareChooseUi && watched == d->shareChooseUi.data()) {
        // The button can miss its leave event while the popup has the mouse. Clearing the flag
        // keeps it from staying in its hover look.
        d->shareBtn->setAttribute(Qt::WA_UnderMouse, false);
        setLook(d->shareBtn, 0);
    } else if ((event->type() == QEvent::Hide || event->type() == QEvent::Show) && !d->hidingForCapture &&
               (watched == d->chatUi.data() || watched == d->presentListUi.data())) {
        // The button shows whether its panel is on the screen, also when the
        // panel went away otherwise than by a click or its close button.
        setLook(watched == d->chatUi.data() ? static_cast<QWidget*>(d->chatPushBtn) : d->presentBtn->button(),
                event->type() == QEvent::Show ? 1 : 0);
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
               watched->isWidgetType()) {
        // Escape closes any of the watched windows. The event still goes on to the window
        // afterwards, because the base filter returns false.
        event->accept();
        static_cast<QWidget*>(watched)->close();
    }
    return QObject::eventFilter(watched, event);
}

// ---- modes ----

void MeetingToolbar::switchTo(int mode) {
    qCDebug(lcMeeting) << "MeetingToolbar::switchTo " << mode;
    const bool r7Meeting = MeetingStator::getInstance()->isR7Meeting();
    // Works in stages: first the parent and margins, then visibility by mode, then the screen
    // count and the user's data state, which can overrule what the mode chose.
    if (mode >= 0 && mode <= 2) {
        if (d->normalParent) {
            setParent(d->normalParent);
            setFixedWidth(d->normalParent->width());
            if (QLayout* holder = d->normalParent->layout()) holder->addWidget(this);
        }
        // Undoes the zero margins that share mode sets.
        d->layout->setContentsMargins(d->savedMargin, d->savedMargin, d->savedMargin, d->savedMargin);
        d->r7Btn->hide();
        // Hidden first, so the button stays away when no local device is listed.
        if (!R7::R7BizService::getInstance()->localR7DeviceIds().isEmpty()) d->r7Btn->show();
    } else if (mode == kModeShare) {
        d->r7Btn->hide();
        if (d->shareParent) {
            setParent(d->shareParent);
            setFixedWidth(d->shareParent->width());
            if (QLayout* holder = d->shareParent->layout()) holder->addWidget(this);
        }
        d->layout->setSpacing(10);
        d->layout->setContentsMargins(0, 0, 0, 0);
    }
    if (mode >= 0 && mode <= kModeShare) {
        // Share mode drops invite, poll and extra screen; mode 2 drops share. So mode 1 shows all
        // four, mode 2 shows three of them, and share mode shows only the share button, subject to
        // the checks further down.
        const bool invite = mode != kModeShare;
        const bool share = mode != 2;
        d->chatHolder->show();
        d->presentBtn->show();
        d->shareBtn->setVisible(share);
        d->inviteBtn->setVisible(invite);
        d->pollBtn->setVisible(invite);
        d->extraScreenBtn->setVisible(invite);
        // Only mode 0 offers the recording buttons. hideRecordBtn picks the ones that fit the
        // recorder's state, and an R7 meeting hides them again.
        if (mode == 0) {
            hideRecordBtn(false);
            if (r7Meeting) hideRecordBtn(true);
        } else {
            hideRecordBtn(true);
        }
    }
    // Has to follow the block above, which may just have shown this button. One screen or an R7
    // meeting leaves no use for it.
    if (MeetingScreens::count() <= 1 || r7Meeting) d->extraScreenBtn->hide();
    d->mode = mode;
    IUserManager* users = container() ? container()->GetUserManager() : nullptr;
    RoomUserInfo local;
    // Applies the local user's data state to the share button, so this has the last word on that
    // button. The record is used only when GetLocalUser returns 1.
    if (users && users->GetLocalUser(local) == 1) onUserDataState(local.UserID, local.DataState);
    // Changing the parent hides a widget, even one that was visible, so the toolbar has to be
    // shown again.
    show();
}

void MeetingToolbar::switchToShare() {
    qCDebug(lcMeeting) << "MeetingToolbar::switchToShare";
    // A second call while sharing must not go on, or savedMode would become kModeShare and the way
    // back would be lost.
    if (d->mode == kModeShare) return;
    d->savedMode = d->mode;
    switchTo(kModeShare);
}

void MeetingToolbar::restoreFromShare() {
    qCDebug(lcMeeting) << "MeetingToolbar::restoreFromShare";
    // Acts only while still in share mode, so a later switchTo is not undone. Going from mode 1 to
    // sharing and back calls switchTo(1); if no mode was set before sharing, the toolbar stays as
    // it is.
    if (d->mode == kModeShare && d->savedMode != kModeShare && d->savedMode != kModeNone) switchTo(d->savedMode);
}

int MeetingToolbar::mode() const { return d->mode; }
int MeetingToolbar::savedMode() const { return d->savedMode; }

// ---- slots ----

void MeetingToolbar::onUserDataState(DWORD dwStateUserID, BYTE bDataState) {
    qCDebug(lcMeeting) << "MeetingToolbar::onUserDataState " << dwStateUserID << bDataState;
    IUserManager* users = container() ? container()->GetUserManager() : nullptr;
    // Other users' changes are ignored. For the local user, state 2 shows the share button and any
    // other value hides it.
    if (users && dwStateUserID == users->GetLocalUserID()) d->shareBtn->setHidden(bDataState != 2);
}

// With a count of 2 outside share mode the button appears. With a count of 1 it stays hidden, and
// an open dialog is closed together with its chooser.
void MeetingToolbar::onExtraScreenCountChange(int count) {
    d->extraScreenBtn->hide();
    if (d->mode != kModeShare && count > 1) d->extraScreenBtn->show();
    if (d->extraScreenDlg && d->extraScreenDlg->isVisible() && count <= 1) d->extraScreenDlg->closeWithChooser();
}

void MeetingToolbar::slotInvitationClose() { setLook(d->inviteBtn, 0); }

void MeetingToolbar::slotPollWinClose() { setLook(d->pollBtn->button(), 0); }

void MeetingToolbar::slotNoPollCountChanged(int count) {
    // At 0 the badge disappears instead of showing a zero.
    d->pollBtn->tipsLabel()->setVisible(count != 0);
    d->pollBtn->setCount(count);
}

// ---- side windows ----

void MeetingToolbar::toggleSubUi(MeetingSubUI* ui, QWidget* button, double fx, double fy) {
    // The window may not have been handed in yet or may be destroyed already; the click then does
    // nothing and the look stays.
    if (!ui) return;
    // The click acts on what the user sees: a minimised panel comes back
    // rather than being hidden.
    const bool show = !ui->isVisible() || ui->isMinimized();
    setLook(button, show ? 1 : 0);
    // setVisible alone would leave a minimised window minimised.
    if (show && ui->isMinimized()) ui->showNormal();
    ui->setVisible(show);
    if (ui->isVisible()) ui->activateWindow();
    // Only the first showing places the window; later ones keep wherever the user moved it. The
    // chat window's factors 0.3 and 0.25 give (576, 270) on a 1920 by 1080 screen.
    if (ui->isVisible() && ui->isFirstShow()) {
        const QRect desktop = MeetingScreens::primaryGeometry();
        ui->move(static_cast<int>(fx * desktop.width()), static_cast<int>(fy * desktop.height()));
        ui->clearFirstShow();
    }
}

void MeetingToolbar::onChatClicked() { toggleSubUi(d->chatUi, d->chatPushBtn, 0.3, 0.25); }

void MeetingToolbar::onPresentClicked() { toggleSubUi(d->presentListUi, d->presentBtn->button(), 0.55, 0.25); }

// Centres the chooser on the share button, shifted down in share mode and up otherwise. The caller
// must have checked that the chooser exists. For a 40 by 40 button at (800, 900) and a 300 by 200
// chooser, x is 800 + 20 - 150 = 670; y is 900 + 100 + 20 = 1020 when sharing and 900 - 100 - 40 =
// 760 otherwise.
void MeetingToolbar::placeShareChooser() {
    FloatChildUi* chooser = d->shareChooseUi;
    const QPoint p = mapToGlobal(d->shareBtn->pos());
    const int bw = d->shareBtn->width();
    const int bh = d->shareBtn->height();
    const int cw = chooser->width();
    const int ch = chooser->height();
    if (d->mode == kModeShare)
        chooser->move(p.x() + bw / 2 - cw / 2, p.y() + ch / 2 + bh / 2);
    else
        chooser->move(p.x() + bw / 2 - cw / 2, p.y() - ch / 2 - bh);
    // Leaves the popup closed; onShareClicked opens it after this, already in place.
    chooser->hidePopup();
}

void MeetingToolbar::onShareClicked() {
    FloatChildUi* chooser = d->shareChooseUi;
    if (!chooser) return;
    // Decided before the toggle, as hidden now means open next. The chooser's own show and hide
    // signals then set the same look.
    setLook(d->shareBtn, chooser->isHidden() ? 1 : 0);
    if (chooser->isVisible()) {
        chooser->hidePopup();
        return;
    }
    placeShareChooser();
    chooser->showPopup();
    chooser->activateWindow();
}

// Chosen anew on each call, so a login or logout between two clicks changes the manager. The
// result may be null.
VlQuickWinMgr* MeetingToolbar::invitationMgr() const {
    if (AppServices::isLogin()) return VlInvitationMgr::getInstance();
    return VlNoLoginInvitationMgr::getInstance();
}

void MeetingToolbar::activeInviteUI() {
    qCDebug(lcMeeting) << "MeetingToolbar::activeInviteUI";
    VlQuickWinMgr* mgr = invitationMgr();
    if (!mgr) return;
    // An open window makes the click a close. The look is not touched here; the manager's close
    // signal resets it through slotInvitationClose.
    if (mgr->showState()) {
        mgr->close();
        return;
    }
    // Only the manager for logged-in users takes a room number, hence the cast. It is set before
    // show, so the window opens with the current room.
    if (auto* logged = qobject_cast<VlInvitationMgr*>(mgr)) {
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) logged->setRoomId(status->curRoomId());
    }
    mgr->show();
    // Read back from the manager rather than assumed, so the button stays normal if no window came
    // up.
    setLook(d->inviteBtn, mgr->showState() ? 1 : 0);
}

// Toggles like activeInviteUI: slotPollWinClose resets the look after closing, and the look after
// opening is read back from the manager.
void MeetingToolbar::activePollUI() {
    PollsWinMgr* mgr = PollsWinMgr::getInstance();
    if (!mgr) return;
    if (mgr->showState()) {
        mgr->close();
        return;
    }
    mgr->show();
    setLook(d->pollBtn->button(), mgr->showState() ? 1 : 0);
}

void MeetingToolbar::clickExtraScreenBtn() {
    IConfDataContainer* c = container();
    if (!c || !c->IsInMeeting()) return;
    // Emits the signal directly instead of calling click(), which does nothing on a disabled
    // button. The lambda connected in setupUi does the toggling.
    emit d->extraScreenBtn->clicked(false);
}

void MeetingToolbar::hideExtraScreenBtn() {
    IConfDataContainer* c = container();
    if (!c || !c->IsInMeeting()) return;
    d->extraScreenBtn->hide();
    // The dialog's participant chooser is a window of its own: it goes too.
    if (d->extraScreenDlg) d->extraScreenDlg->closeWithChooser();
}

void MeetingToolbar::showExtraScreenBtn() {
    IConfDataContainer* c = container();
    // Share mode has no extra screen button, so a request to show it there is ignored.
    if (!c || !c->IsInMeeting() || d->mode == kModeShare) return;
    d->extraScreenBtn->show();
}

void MeetingToolbar::hidePopWidget() {
    qCDebug(lcMeeting) << "MeetingToolbar::hidePopWidget";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kHideOrg),
                       QString::fromLatin1(kHideApp));
    // Qt delivers the hide event inside hide(), so the flag needs to be set only around these two
    // calls. Without it the event filter would set both looks to 0.
    d->hidingForCapture = true;
    // A look of 1 stands for an open window, so only windows that were open get hidden and marked.
    if (look(d->chatPushBtn) == 1 && d->chatUi) {
        d->chatUi->hide();
        settings.setValue(QStringLiteral("m_chatBtn"), 1);
    }
    if (look(d->presentBtn->button()) == 1 && d->presentListUi) {
        d->presentListUi->hide();
        settings.setValue(QStringLiteral("m_presentBtn"), 1);
    }
    d->hidingForCapture = false;
    if (VlQuickWinMgr* mgr = invitationMgr()) {
        // The invitation window is asked through its manager, not through the button's look, since
        // the manager knows whether it is showing.
        if (mgr->showState()) {
            mgr->immediateClose();
            settings.setValue(QStringLiteral("m_inviteBtn"), 1);
        }
    }
    // Needs no flag: the event filter does not change this button's look when the dialog hides.
    if (look(d->extraScreenBtn) == 1 && d->extraScreenDlg) {
        d->extraScreenDlg->hide();
        settings.setValue(QStringLiteral("m_extraScreenBtn"), 1);
    }
}

void MeetingToolbar::reShowPopWidget() {
    qCDebug(lcMeeting) << "MeetingToolbar::reShowPopWidget";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kHideOrg),
                       QString::fromLatin1(kHideApp));
    const auto marked = [&settings](const char* key) {
        // A key that was never written gives an invalid value, which does not equal 1, so that
        // window is not brought back.
        return settings.value(QString::fromLatin1(key)) == QVariant(1);
    };
    // The mark alone is not enough, because the window may have been destroyed since it was
    // hidden.
    if (marked("m_chatBtn") && d->chatUi) d->chatUi->showSubUi();
    if (marked("m_presentBtn") && d->presentListUi) d->presentListUi->showSubUi();
    if (marked("m_inviteBtn")) {
        if (VlQuickWinMgr* mgr = invitationMgr()) mgr->show();
    }
    if (marked("m_extraScreenBtn") && d->extraScreenDlg) d->extraScreenDlg->showSubUi();
    // All marks are cleared, whether or not a window came back, so a second call shows nothing.
    for (const char* key : {"m_extraScreenBtn", "m_chatBtn", "m_presentBtn", "m_inviteBtn"})
        settings.setValue(QString::fromLatin1(key), 0);
}

// ---- recording ----

IConfDataContainer* MeetingToolbar::container() const {
    return d->container ? d->container : CoreServices::dataContainer();
}

void MeetingToolbar::setDataContainer(IConfDataContainer* container) { d->container = container; }

// Both pointers are borrowed and override what the meeting manager would supply when a recording
// starts; null restores that fallback.
void MeetingToolbar::setMeetingServices(IMeetingUiHost* host, MeetingFunction* checks) {
    d->host = host;
    d->checks = checks;
}

void MeetingToolbar::setRecordUi(RecordUi* recordUi) { d->recordUi = recordUi; }

// Null when there is no container or the container has no recorder; the callers treat both alike.
IConfRecorder* MeetingToolbar::recorder() const {
    IConfDataContainer* c = container();
    return c ? c->GetRecorder() : nullptr;
}

void MeetingToolbar::hideRecordBtn(bool hide) {
    qCDebug(lcMeeting) << "MeetingToolbar::hideRecordBtn " << hide;
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    IConfRecorder* rec = recorder();
    // Only the host gets recording buttons, so for anyone else they stay as setupUi left them,
    // hidden.
    if (!users || !rec || users->GetLocalUserID() != users->GetLocalHostID()) return;
    const int state = rec->GetRecordState();
    // State 0 is no recording, 1 is paused and 2 is running. With state 0 only the start button
    // changes; with 1 or 2 only pause and stop do, and the start button is left alone.
    if (state == 0) {
        d->recordstart->setHidden(hide);
    } else if (state == 1 || state == 2) {
        d->recordpausecontinue->setHidden(hide);
        d->recordstop->setHidden(hide);
    }
}

void MeetingToolbar::flustRecordTip() {
    ++d->recordRefreshes;
    IConfRecorder* rec = recorder();
    if (!rec) return;
    const int state = rec->GetRecordState();
    // A paused recording turns the button into "continue" with look 1, a running one into "pause"
    // with look 0. In state 0 the button keeps its last look.
    if (state == 1) {
        d->recordpausecontinue->setQssState(1, true);
        d->recordpausecontinue->setToolTip(text("VL10389", "继续录制"));
    } else if (state == 2) {
        d->recordpausecontinue->setQssState(0, true);
        d->recordpausecontinue->setToolTip(text("VL10036", "暂停录制"));
    }
}

int MeetingToolbar::recordBtnRefreshes() const { return d->recordRefreshes; }

void MeetingToolbar::onRecordStartClicked() {
    qCDebug(lcMeeting) << "MeetingToolbar::onRecordStartClicked";
    IConfRecorder* rec = recorder();
    if (!rec) return;
    MeetingController* manager = MeetingSide::meetingManager();
    IMeetingUiHost* host = d->host ? d->host : manager;
    // If a recording already exists, starting is skipped and only the buttons and tips are brought
    // in line.
    if (rec->GetRecordState() == 0) {
        MeetingFunction* checks = d->checks ? d->checks : manager ? manager->getMeetingFunction() : nullptr;
        // The resolution check comes before the recorder is touched. If it fails, or StartRecord
        // returns 0, the start button stays and no signal goes out.
        if (!host || !checks || !checks->checkRecordResolution(MeetingScreens::primaryIndex())) return;
        if (rec->StartRecord() == 0) return;
    }
    d->recordpausecontinue->show();
    d->recordstop->show();
    d->recordstart->hide();
    flustRecordTip();
    // Set before the signal, because directly connected slots run inside the emit and can then
    // already see it.
    if (host) host->setRecordTipPending(true);
    emit VLSignaler::getInstance()->sig_flustRecordTip();
}

void MeetingToolbar::onRecordPauseClicked() {
    IConfRecorder* rec = recorder();
    if (!rec) return;
    const int state = rec->GetRecordState();
    if (state == 1)
        rec->RestoreRecord();
    else if (state == 2)
        rec->PauseRecord();
    // Reads the recorder's state again, so the button shows what the recorder now reports and not
    // what the click asked for.
    flustRecordTip();
    emit VLSignaler::getInstance()->sig_flustRecordTip();
}

void MeetingToolbar::onRecordStopClicked() {
    IConfRecorder* rec = recorder();
    if (!rec) return;
    rec->StopRecord();
    emit VLSignaler::getInstance()->sig_flustRecordTip();
    // The buttons go straight back to start alone, without asking the recorder for its state
    // again.
    d->recordstart->show();
    d->recordpausecontinue->hide();
    d->recordstop->hide();
}

// ---- accessors ----

VLPushButton* MeetingToolbar::getR7Btn() const { return d->r7Btn; }
VLPushButton* MeetingToolbar::recordBtn() const { return d->recordstart; }
VLPushButton* MeetingToolbar::recordStopBtn() const { return d->recordstop; }
VLPushButton* MeetingToolbar::recordPauseBtn() const { return d->recordpausecontinue; }
VLPushButton* MeetingToolbar::shareBtn() const { return d->shareBtn; }
VLPushButton* MeetingToolbar::inviteBtn() const { return d->inviteBtn; }
VLPushButton* MeetingToolbar::extraScreenBtn() const { return d->extraScreenBtn; }
// Returns the holder with the count badge; the clickable part is its button().
PresentPushButton* MeetingToolbar::getPresentBtn() const { return d->presentBtn; }
PresentPushButton* MeetingToolbar::pollBtn() const { return d->pollBtn; }
// Returns the inner button that carries the look, while chatPushBtn() returns the holder around
// it.
QPushButton* MeetingToolbar::chatBtn() const { return d->chatPushBtn; }
