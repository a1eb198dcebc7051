/*
 * Drives sharing in a meeting, of a whiteboard or of a screen rectangle, from a small bar that
 * stays on top of other windows. enterShare() ends the share before, sets up the new one and
 * records its kind in wndState.DataActive (1 screen, 10 board, 0 none), which sendWndState()
 * passes to the room. Stop, pause and mark act on that same state together with screenHostRunning,
 * paused and marking, so the order in which these are read and reset matters. The widgets, the
 * menu and the board window are built in the constructor; the controller, container and popups are
 * handed in later, and the button clicks are connected by initChildWidget(). autoHide() and
 * eventFilter() slide the bar's top row off the screen and back.
 */
#include "panels/floatingwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "actions/iconfrecorder.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "panels/sharechooseui.h"
#include "panels/sharelistform.h"
#include "panels/tabwhiteboardform.h"
#include "shell/configmgr.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/imeetingwindow.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingnumbertext.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "shell/shareconfig.h"
#include "shell/topside.h"
#include "shell/uithread.h"
#include "shell/vlsignaler.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/sharemenu.h"
#include "tools/userlistui.h"
#include "vlclock/vldelaytimer.h"
#include "vlclock/vlmanualclock.h"
#include "widgetkit/focuser.h"
#include "widgets/floatchildui.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlsnapframe.h"
#include "widgets/vltoast.h"

namespace {
// The key is plain Latin-1, but the default text holds Chinese literals and must be read as UTF-8;
// reading it as Latin-1 would garble it.
QString text(const char* key, const char* defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

// A manual clock, when one is current, replaces the system time, so the guard interval in
// markBtnClicked() can be driven without waiting.
qint64 nowMs() {
    if (VLManualClock* clock = VLManualClock::current()) return clock->now();
    return QDateTime::currentMSecsSinceEpoch();
}

// Returns the same button it was given, as its base type. The callers that cast the result back to
// VLPushButton may do so because they passed a VLPushButton in.
QPushButton* fixedButton(QPushButton* button, const char* name, int w, int h) {
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(w, h);
    return button;
}
}  // namespace

// Holds the window's state and the share steps that several public methods use. The public class
// keeps the slots; both sides work on the same fields.
class FloatingWindowPrivate {
public:
    explicit FloatingWindowPrivate(FloatingWindow* owner) : q(owner) {}
    virtual ~FloatingWindowPrivate() = default;

    void setupUi();
    // Looked up on each call, so a container set later takes effect at once. The result can be
    // null, and callers test it.
    IConfDataContainer* container() const { return dataContainer ? dataContainer : CoreServices::dataContainer(); }
    // The pointer that was set clears itself when that controller is destroyed; from then on the
    // application's controller answers instead. It too can be null.
    MeetingController* manager() const {
        return meetingManager ? meetingManager.data() : MeetingSide::meetingManager();
    }
    IUserManager* users() const {
        IConfDataContainer* c = container();
        return c ? c->GetUserManager() : nullptr;
    }
    // True only when the manager answers 1. Callers use the record only after a true result; on
    // false it holds nothing to rely on.
    bool localUser(RoomUserInfo& out) const {
        IUserManager* u = users();
        return u && u->GetLocalUser(out) == 1;
    }
    void prepareScreenCapture();
    void startScreenShare();
    void stopScreenShare();
    void sendWndState();
    void onFrameMoved(const RECT& rect);
    void placeMarkToolBar();
    void hideMarkTools();
    // The toolbars float over the board or the annotation window (null: over
    // nothing in particular); set while they are hidden, before they show.
    void floatOver(QWidget* window);
    // Puts the shown toolbars on top of the windows shown before them.
    void raiseBars();
    // The screen annotation's full-screen window, while it is shown.
    static QWidget* annotationWindow();
    // Leaves share mode after a share that could not begin, with a word why.
    void abandonShare(const QString& why);
    void applyDeviceButtons();

    FloatingWindow* q;
    // Word[0] tells the kind of capture and Word[1] to Word[4] hold left, top, right and bottom.
    // It is kept after a stop, so that a paused share resumes with the same rectangle.
    VNCHostConfig screenHostConfig;
    VLSnapframe snapframe;
    // What the room was last told, or is about to be told, through sendWndState(). DataActive goes
    // back to 0 during a pause, so it alone does not say whether the bar is in share mode.
    RoomWndState wndState;
    // 1 from a successful StartVncHost() until stopScreenShare(), otherwise 0. startScreenShare()
    // returns nothing, so its success is read here.
    int screenHostRunning = 0;
    // Follows the meeting window's camera button. A click turns 0 into 2 and anything else into 0,
    // so from this first value 1 the first click gives 0.
    int cameraState = 1;
    // Flipped at the end of switchMark(), whose branches therefore still see the old value.
    bool marking = false;
    bool paused = false;
    // These widgets belong to others. The guarded pointers turn null when their widgets are
    // destroyed, so each use tests them first.
    QPointer<FloatChildUi> cameraChooseUi;
    QPointer<FloatChildUi> microphoneChooseUi;
    QPointer<MeetingToolbar> meetingToolbar;
    QPointer<ShareChooseUI> shareChooseUi;
    QPointer<MarkToolBar> markToolBar;
    QPointer<QWidget> whiteBoardWidget;
    // Created without a parent, and QPushButton::setMenu() does not take ownership, so the
    // destructor deletes it.
    ShareMenu* shareMenu = nullptr;
    // The whiteboard share's window: ours, without a parent.
    std::unique_ptr<TabWhiteBoardForm> tabs;
    // The sharer's remote-control list: our child.
    UserListUi* userList = nullptr;
    // The meeting's video while sharing: our child window.
    ShareListForm* shareList = nullptr;
    // Shows the share list unless the video is on extra screens.
    void showShareListForShare();
    // Brings the share list back after annotating or a pause; closed while
    // extra screens show the video.
    void restoreShareList();
    qint64 lastMarkClick = 0;
    // Set while switchMark() runs from a click. That method lets pending events through, and
    // another click among them must not switch a second time halfway.
    bool markSwitching = false;
    VLDelayTimer* autoHideTimer = nullptr;

    // Not owned, and not cleared when the container goes away; it has to outlive its use here or
    // be set anew.
    IConfDataContainer* dataContainer = nullptr;
    QPointer<MeetingController> meetingManager;

    // Form.
    QWidget* widgetTop = nullptr;
    VLPushButton* cameraBtn = nullptr;
    QPushButton* videoMoreBtn = nullptr;
    VLPushButton* audioBtn = nullptr;
    QPushButton* audioMoreBtn = nullptr;
    QWidget* shareToolbar = nullptr;
    QPushButton* moreBtn = nullptr;
    QWidget* widgetBottom = nullptr;
    QWidget* movechange = nullptr;
    QLabel* labelMeetingID = nullptr;
    VLLabel* recordTipLabel = nullptr;
    QPushButton* stopShareBtn = nullptr;
    VLPushButton* pauseShareBtn = nullptr;
    VLPushButton* markBtn = nullptr;
    VLPushButton* shareControlBtn = nullptr;
};

// Builds two rows: the device buttons on top (45 high) and the share buttons below (41 high).
// autoHide() relies on the split, since it moves just the top row off the screen. The minimum
// widths leave room for the fixed parts: 40 + 10 + 40 + 10 + 130 + 40 = 270 of 280 on top, and 120
// + 33 for the labels plus 4 * 30 for the buttons = 273 of 294 below.
void FloatingWindowPrivate::setupUi() {
    q->setObjectName(QStringLiteral("FloatingWindow"));
    q->resize(350, 88);
    q->setMinimumWidth(294);
    q->setMaximumWidth(350);
    q->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* vertical = new QVBoxLayout(q);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);

    auto* topRow = new QHBoxLayout;
    topRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    topRow->setSpacing(0);
    topRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    widgetTop = new QWidget(q);
    widgetTop->setObjectName(QStringLiteral("m_widgetTop"));
    widgetTop->setMinimumWidth(280);
    widgetTop->setMaximumWidth(350);
    widgetTop->setFixedHeight(45);
    widgetTop->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto* topBar = new QHBoxLayout(widgetTop);
    topBar->setObjectName(QStringLiteral("horizontalLayout_3"));
    topBar->setSpacing(0);
    topBar->setContentsMargins(0, 0, 0, 0);
    cameraBtn = static_cast<VLPushButton*>(fixedButton(new VLPushButton(widgetTop), "cameraBtn", 40, 40));
    videoMoreBtn = fixedButton(new QPushButton(widgetTop), "videoMoreBtn", 10, 10);
    audioBtn = static_cast<VLPushButton*>(fixedButton(new VLPushButton(widgetTop), "audioBtn", 40, 40));
    audioMoreBtn = fixedButton(new QPushButton(widgetTop), "audioMoreBtn", 10, 10);
    shareToolbar = new QWidget(widgetTop);
    shareToolbar->setObjectName(QStringLiteral("share_toolbar"));
    shareToolbar->setFixedSize(130, 40);
    // The row stays empty here; getShareToolbar() hands out the widget it belongs to.
    auto* holder = new QHBoxLayout(shareToolbar);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    moreBtn = fixedButton(new QPushButton(widgetTop), "moreBtn", 40, 40);
    for (QWidget* w :
         {static_cast<QWidget*>(cameraBtn), static_cast<QWidget*>(videoMoreBtn), static_cast<QWidget*>(audioBtn),
          static_cast<QWidget*>(audioMoreBtn), shareToolbar, static_cast<QWidget*>(moreBtn)})
        topBar->addWidget(w);
    topRow->addWidget(widgetTop);
    topRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(topRow);

    widgetBottom = new QWidget(q);
    widgetBottom->setObjectName(QStringLiteral("m_widget_Bottom"));
    widgetBottom->setMinimumWidth(294);
    widgetBottom->setMaximumWidth(350);
    widgetBottom->setFixedHeight(41);
    widgetBottom->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto* bottom = new QHBoxLayout(widgetBottom);
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    bottom->setSpacing(1);
    bottom->setContentsMargins(1, 1, 1, 1);
    bottom->addSpacerItem(new QSpacerItem(21, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    movechange = new QWidget(widgetBottom);
    movechange->setObjectName(QStringLiteral("movechange"));
    movechange->setMinimumWidth(120);
    movechange->setMaximumWidth(250);
    movechange->setFixedHeight(30);
    movechange->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* moveRow = new QHBoxLayout(movechange);
    moveRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    moveRow->setSpacing(0);
    moveRow->setContentsMargins(0, 0, 0, 0);
    labelMeetingID = new QLabel(movechange);
    labelMeetingID->setObjectName(QStringLiteral("labelMeetingID"));
    labelMeetingID->setFixedSize(120, 30);
    labelMeetingID->setAlignment(Qt::AlignCenter);
    // Plain text, so the label never takes its content for rich text.
    labelMeetingID->setTextFormat(Qt::PlainText);
    recordTipLabel = new VLLabel(movechange);
    recordTipLabel->setObjectName(QStringLiteral("recordTipLabel"));
    recordTipLabel->setFixedSize(33, 21);
    moveRow->addWidget(labelMeetingID);
    moveRow->addWidget(recordTipLabel);
    stopShareBtn = new QPushButton(widgetBottom);
    stopShareBtn->setObjectName(QStringLiteral("stopShareBtn"));
    pauseShareBtn = new VLPushButton(widgetBottom);
    pauseShareBtn->setObjectName(QStringLiteral("pauseShareBtn"));
    markBtn = new VLPushButton(widgetBottom);
    markBtn->setObjectName(QStringLiteral("markBtn"));
    shareControlBtn = new VLPushButton(widgetBottom);
    shareControlBtn->setObjectName(QStringLiteral("shareControlBtn"));
    bottom->addWidget(movechange);
    for (QPushButton* b : {stopShareBtn, static_cast<QPushButton*>(pauseShareBtn), static_cast<QPushButton*>(markBtn),
                           static_cast<QPushButton*>(shareControlBtn)}) {
        b->setFixedWidth(30);
        b->setMinimumHeight(30);
        bottom->addWidget(b);
    }
    bottom->addSpacerItem(new QSpacerItem(21, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addWidget(widgetBottom);
}

// The form comes first, because everything after it works on its widgets. The services are not
// there yet: lambdas below look up the controller and the toolbar when they run, not when they are
// connected.
FloatingWindow::FloatingWindow(QWidget* parent) : QWidget(parent), d(std::make_unique<FloatingWindowPrivate>(this)) {
    d->setupUi();
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // On Windows a tool window gets no button in the taskbar.
    if (ConfigMgr::isWindows()) flags |= Qt::Tool;
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The guard interval counts from here too: a mark click sooner than kMarkGuardMs after
    // construction is ignored.
    d->lastMarkClick = nowMs();
    // The frame is a member of the private object and goes with it, so the captured window
    // outlives the handler.
    d->snapframe.setPosChangedHandler([this](const RECT& rect) { d->onFrameMoved(rect); });
    setWindowOpacity(0.8);
    d->cameraBtn->setQssState(0, true);
    d->audioBtn->setQssState(2, true);

    d->autoHideTimer = new VLDelayTimer(this);
    // One shot for each share: enterShare() starts it, abandonShare() stops it, and when it fires
    // the top row slides away.
    d->autoHideTimer->setSingleShot(true);
    d->autoHideTimer->setInterval(kAutoHideMs);
    connect(d->autoHideTimer, &VLDelayTimer::timeout, this, [this] { autoHide(true); });

    d->shareMenu = new ShareMenu;
    d->tabs = std::make_unique<TabWhiteBoardForm>();
    d->tabs->setFloatingWindow(this);
    d->userList = new UserListUi(this);
    QPointer<FloatingWindow> self(this);
    // The list asks this before it acts on a host. Through the guarded pointer the answer is
    // false, not a stale read, once the window is gone.
    d->userList->setScreenHostCheck([self] { return self && self->isScreenHostRunning(); });
    d->userList->hide();
    d->shareList = new ShareListForm(this);
    // Right of and below the toolbar's own place; shown once so that it keeps
    // that place when it shows again, then closed.
    d->shareList->move(x() + 100, y() + 200);
    d->shareList->show();
    d->shareList->close();
    // Queued, so the meeting window closes from the event loop and not inside the menu's own
    // signal. The controller is looked up at that moment, so one set after construction is the one
    // used.
    connect(
        d->shareMenu, &ShareMenu::sig_endAction, this,
        [this] {
            MeetingController* manager = d->manager();
            if (manager && manager->meetingWindow()) manager->meetingWindow()->close();
        },
        Qt::QueuedConnection);
    // eventFilter() keeps the bar down while this menu is open; this slides it up again once the
    // menu has closed.
    connect(
        d->shareMenu, &MeetingMenu::sig_hide, this, [this] { autoHide(true); }, Qt::QueuedConnection);
    // The toolbar may be set after this connection is made. Until then, or after it is destroyed,
    // the menu entry does nothing.
    connect(d->shareMenu, &ShareMenu::sig_clickInvite, this, [this] {
        if (d->meetingToolbar) d->meetingToolbar->activeInviteUI();
    });
    connect(d->shareMenu, &ShareMenu::sig_clickPoll, this, [this] {
        if (d->meetingToolbar) d->meetingToolbar->activePollUI();
    });
    connect(d->shareMenu, &ShareMenu::sig_extralScreenAction, this, [this] {
        if (d->meetingToolbar) d->meetingToolbar->clickExtraScreenBtn();
    });
    connect(MeetingStator::getInstance(), &MeetingStator::sig_flushR7DeviceInfo, this,
            &FloatingWindow::slot_flushR7DeviceInfo);
    // These widgets report Enter, Leave and Show to eventFilter(). The share chooser joins them in
    // setShareChooseUI().
    for (QObject* watched : {static_cast<QObject*>(d->movechange), static_cast<QObject*>(d->widgetTop),
                             static_cast<QObject*>(d->labelMeetingID), static_cast<QObject*>(d->shareMenu)})
        watched->installEventFilter(this);

    d->marking = false;
    d->markBtn->setQssState(0, true);
    d->recordTipLabel->hide();
    onLanguageChanged();
    // Registered last, when the widgets that onLanguageChanged() writes to exist.
    CVLLanguageManager::getInstance()->addListener(this);
}

FloatingWindow::~FloatingWindow() {
    // First, so that a language change can no longer reach a window that is being taken apart. The
    // menu and the board window have no parent that would delete them, and the board window holds
    // a pointer to this one, so both go while this window is still whole.
    CVLLanguageManager::getInstance()->removeListener(this);
    delete d->shareMenu;
    d->shareMenu = nullptr;
    d->tabs.reset();
}

// Passes the container on to the parts that read it themselves. The meeting number on the bar is
// not reloaded here; loadMeetingId() does that.
void FloatingWindow::setDataContainer(IConfDataContainer* container) {
    d->dataContainer = container;
    d->shareMenu->setDataContainer(container);
    d->tabs->setDataContainer(container);
    d->userList->setDataContainer(container);
}

void FloatingWindow::setMeetingManager(MeetingController* manager) {
    // Drops every connection from the old controller to this window, including any made elsewhere.
    // Without it, setting the same controller twice would run userEnter() twice for one
    // participant, and a replaced controller would still report its own.
    if (d->meetingManager) disconnect(d->meetingManager, nullptr, this, nullptr);
    d->meetingManager = manager;
    d->tabs->setMeetingManager(manager);
    if (!manager) return;
    connect(manager, &MeetingController::userEnter, this, &FloatingWindow::userEnter);
    connect(manager, &MeetingController::userLeave, this, &FloatingWindow::userLeave);
    d->shareMenu->setMeetingServices(manager, manager->getMeetingFunction());
}

// The pause tooltip depends on paused, so a language change during a pause keeps the text for
// resuming. The meeting number is written again because its prefix is translated too.
void FloatingWindow::onLanguageChanged() {
    setWindowTitle(text("VL10137", "共享"));
    d->audioBtn->setToolTip(text("VL10508", "音频"));
    d->cameraBtn->setToolTip(text("VL10419", "视频"));
    d->moreBtn->setToolTip(text("VL10303", "更多"));
    d->markBtn->setToolTip(text("VL10318", "标注"));
    d->pauseShareBtn->setToolTip(d->paused ? text("VL10390", "继续共享") : text("VL10299", "暂停共享"));
    d->shareControlBtn->setToolTip(text("VL10254", "授予控制"));
    d->stopShareBtn->setToolTip(text("VL10125", "停止共享"));
    loadMeetingId();
}

// ---- set-up ----

void FloatingWindow::initChildWidget(CMultiVideoUI*) {
    d->moreBtn->setMenu(d->shareMenu);
    connect(d->moreBtn, &QPushButton::clicked, d->moreBtn, &QPushButton::showMenu);
    // These connections are not unique, so this method is to run once. A second run would make one
    // click count twice: the camera would go from 0 to 2 and straight back to 0.
    connect(d->cameraBtn, &QPushButton::clicked, this, &FloatingWindow::cameraBtnClicked);
    connect(d->videoMoreBtn, &QPushButton::clicked, this, &FloatingWindow::cameraArrowClicked);
    connect(d->audioBtn, &QPushButton::clicked, this, &FloatingWindow::audioBtnClicked);
    connect(d->audioMoreBtn, &QPushButton::clicked, this, &FloatingWindow::audioArrowClicked);
    connect(d->stopShareBtn, &QPushButton::clicked, this, &FloatingWindow::stopBtnClicked);
    connect(d->pauseShareBtn, &QPushButton::clicked, this, &FloatingWindow::pauseBtnClicked);
    connect(d->markBtn, &QPushButton::clicked, this, &FloatingWindow::markBtnClicked);
    connect(d->shareControlBtn, &QPushButton::clicked, this, &FloatingWindow::controlBtnClicked);
    // The camera and microphone buttons here show what the meeting window's
    // show.
    MeetingController* manager = d->manager();
    // The mirroring needs the meeting window to exist by now. Without it the two buttons keep the
    // states given in the constructor.
    if (IMeetingWindow* meetingUi = manager ? manager->meetingWindow() : nullptr) {
        connect(meetingUi->getCameraBtn(), &VLPushButton::qssStateChanged, this, &FloatingWindow::cameraBtnStateChanged,
                Qt::UniqueConnection);
        connect(meetingUi->getAudioBtn(), &VLPushButton::qssStateChanged, this, &FloatingWindow::audioBtnStateChanged,
                Qt::UniqueConnection);
        // And from the start, not only after their next change: a muted
        // microphone must not show as open while sharing.
        if (meetingUi->getCameraBtn()->qssState() >= 0) cameraBtnStateChanged(meetingUi->getCameraBtn()->qssState());
        if (meetingUi->getAudioBtn()->qssState() >= 0) audioBtnStateChanged(meetingUi->getAudioBtn()->qssState());
    }
}

void FloatingWindow::initPopUpDialog(FloatChildUi* cameraChooseUi, FloatChildUi* microPhoneChooseUi) {
    d->cameraChooseUi = cameraChooseUi;
    d->microphoneChooseUi = microPhoneChooseUi;
}

// The filter is what lets eventFilter() see the pointer leave the chooser and slide the bar away.
// Null just clears the pointer.
void FloatingWindow::setShareChooseUI(ShareChooseUI* chooser) {
    d->shareChooseUi = chooser;
    if (chooser) chooser->installEventFilter(this);
}

void FloatingWindow::setMeetingToolbar(MeetingToolbar* toolbar) { d->meetingToolbar = toolbar; }
void FloatingWindow::setMarkToolBar(MarkToolBar* toolbar) { d->markToolBar = toolbar; }
void FloatingWindow::setShareVideoUi(CMultiVideoUI* videoUi) { d->shareList->setVideoUi(videoUi); }

int FloatingWindow::shareListLayoutMode() const { return d->shareList->layoutMode(); }

ShareListForm* FloatingWindow::shareList() const { return d->shareList; }

// Does as it is told, without asking about extra screens or a running share; refreshShareList()
// and restoreShareList() make those checks.
void FloatingWindow::setShareListVisible(bool visible) {
    if (visible)
        d->shareList->showShareList();
    else
        d->shareList->close();
}

// Closes the list first and shows it again only if it is still wanted. With extraScreens 1 it
// stays closed; with 0 and a share mode of 1 it is closed, shown and activated. The count comes
// from the caller, not from the controller.
void FloatingWindow::refreshShareList(int extraScreens) {
    VL_ASSERT_UI_THREAD();
    MeetingController* m = d->manager();
    IMeetingWindow* meetingUi = m ? m->meetingWindow() : nullptr;
    if (!meetingUi) return;
    d->shareList->close();
    if (MeetingStator::getInstance()->isR7Meeting() || extraScreens > 0) return;
    // Something is shared: by this client, or another's board or screen
    // shown here.
    if (m->getShareMode() != 0 || meetingUi->isDataShown() || meetingUi->vncState() == 2) {
        d->shareList->showShareList();
        d->shareList->activateWindow();
    }
}

void FloatingWindowPrivate::showShareListForShare() {
    MeetingController* m = manager();
    // An R7 meeting shows the list whatever the number of extra screens, and a missing controller
    // counts as having none. With extra screens in use the list is left as it is, not closed.
    if (MeetingStator::getInstance()->isR7Meeting() || !m || m->enabledExtraScreenCount() <= 0) {
        shareList->showShareList();
        shareList->activateWindow();
    }
}
// Unlike the start of a share, this does not activate the list, so bringing it back asks for no
// focus.
void FloatingWindowPrivate::restoreShareList() {
    MeetingController* m = manager();
    if (m && m->enabledExtraScreenCount() > 0) {
        shareList->close();
        return;
    }
    shareList->showShareList();
}

void FloatingWindow::setWhiteBoardWidget(QWidget* widget) {
    d->whiteBoardWidget = widget;
    // Null clears the pointer here but is not passed on to the board window.
    if (widget) d->tabs->setWhiteBoardWidget(widget);
}

TabWhiteBoardForm* FloatingWindow::whiteBoardTabs() const { return d->tabs.get(); }

void FloatingWindow::raiseWhiteBoard() {
    MeetingController* m = d->manager();
    TabWhiteBoardForm* tabs = d->tabs.get();
    // Share mode 1 is the one in which the board may come forward; in another mode the call does
    // nothing.
    if (!m || m->getShareMode() != 1 || !tabs) return;
    if (!tabs->isVisible()) tabs->setVisible(true);
    // Making a minimized window visible does not restore it, so that case needs showNormal()
    // before the window can be activated.
    if (tabs->isHidden() || tabs->isMinimized()) tabs->showNormal();
    if (!tabs->isActiveWindow()) tabs->activateWindow();
    Focuser(tabs).focus();
}
QWidget* FloatingWindow::whiteBoardWidget() const { return d->whiteBoardWidget; }

void FloatingWindow::loadMeetingId() {
    IConfDataContainer* c = d->container();
    RoomInfo* room = c ? c->GetCurrentRoomInfo() : nullptr;
    // Without a container or a room the number is 0, and the label still gets its prefix.
    const int number = room ? static_cast<int>(room->LoginRoomNo) : 0;
    d->labelMeetingID->setText(text("VL10014", "ID:") + groupMeetingNumber(number));
}

// Hides windows but ends nothing: the host, paused, marking and wndState stay as they are.
// switchMark() relies on that when it clears the screen before an annotation.
void FloatingWindow::hideAll() {
    if (d->shareList) d->shareList->close();
    if (d->tabs) d->tabs->hide();
    if (d->userList) d->userList->hide();
    d->hideMarkTools();
    d->markBtn->setQssState(0, true);
    hide();
    // After hide(), because the transient parent is changed while the bars are hidden.
    d->floatOver(nullptr);
}

// ---- sharing ----

void FloatingWindowPrivate::prepareScreenCapture() {
    // Takes the rectangle from the snap frame, so it runs before startScreenShare(). Coordinates
    // can be negative on a screen left of the primary one: -1920 is stored as 4294965376 and reads
    // as -1920 again when taken as a signed 32-bit value.
    const RECT r = snapframe.rect();
    screenHostConfig.Word[0] = VNCHostConfig::kCaptureRect;
    screenHostConfig.Word[1] = static_cast<DWORD>(r.left);
    screenHostConfig.Word[2] = static_cast<DWORD>(r.top);
    screenHostConfig.Word[3] = static_cast<DWORD>(r.right);
    screenHostConfig.Word[4] = static_cast<DWORD>(r.bottom);
    screenHostConfig.Word[5] = 0;
    screenHostConfig.Word[6] = 0;
}

// Starts the host with the rectangle in screenHostConfig, for a new share and for resuming after a
// pause. It reports through screenHostRunning, which enterShare() checks.
void FloatingWindowPrivate::startScreenShare() {
    IConfDataContainer* c = container();
    IVncHostMP* host = c ? c->StartVncHost(screenHostConfig) : nullptr;
    if (host) {
        screenHostRunning = 1;
        // A new host starts with nobody in control, whoever held it during the share before.
        userList->clearControlUser();
        IUserManager* u = users();
        if (IConfMsgWriter* writer = c->GetMsgWriter(); writer && u) writer->WriteUserVNCState(u->GetLocalUserID(), 2);
    } else {
        screenHostRunning = 0;
    }
    // This also covers the missing container: without one there is no host, so the uses of c below
    // are reached only with a container. A host of another capture kind runs without the frame.
    if (screenHostRunning != 1 || screenHostConfig.Word[0] != VNCHostConfig::kCaptureRect) {
        snapframe.hideFrame();
        return;
    }
    if (snapframe.isHidden()) snapframe.showFrame();
    ShareConfig* share = ConfigMgr::getInstance() ? ConfigMgr::getInstance()->shareConfig() : nullptr;
    // 0 keeps this program's own windows out of the shared picture, as configured; without a
    // configuration they are shown. switchMark() overrides this while annotating.
    c->VncShowSelf(share && share->hideVelmoraWin() ? 0 : 1);
}

// Does nothing unless a host is running, so it may be called after a pause has already stopped it.
void FloatingWindowPrivate::stopScreenShare() {
    IConfDataContainer* c = container();
    if (!c || !c->GetVncHost() || screenHostRunning != 1) return;
    // While the host still runs, because ending the annotation also sets on it whether our own
    // windows are shown. This is a direct call, so the click guards of markBtnClicked() do not
    // hold it back.
    if (marking) q->switchMark();
    c->StopVncHost();
    screenHostRunning = 0;
    IUserManager* u = users();
    RoomUserInfo local;
    if (!u || u->GetLocalUser(local) != 1) return;
    // The local record is changed as well as the room being told, so that code reading our own
    // entry in the user manager sees the share as ended.
    local.VNCState = 0;
    u->ModifyUser(local.UserID, local);
    if (IConfMsgWriter* writer = c->GetMsgWriter()) writer->WriteUserVNCState(local.UserID, 0);
}

// Called by the snap frame when it moves. The running host gets the new rectangle without a
// restart, so the share goes on while the frame is dragged; without a running host the move is
// ignored.
void FloatingWindowPrivate::onFrameMoved(const RECT& rect) {
    IConfDataContainer* c = container();
    IVncHostMP* host = c ? c->GetVncHost() : nullptr;
    if (screenHostRunning != 1 || !host || screenHostConfig.Word[0] != VNCHostConfig::kCaptureRect) return;
    screenHostConfig.Word[1] = static_cast<DWORD>(rect.left);
    screenHostConfig.Word[2] = static_cast<DWORD>(rect.top);
    screenHostConfig.Word[3] = static_cast<DWORD>(rect.right);
    screenHostConfig.Word[4] = static_cast<DWORD>(rect.bottom);
    host->UpdateConfig(&screenHostConfig);
}

// Sends wndState as it stands, so callers set DataActive first. Without a writer nothing is sent,
// and the local value still holds.
void FloatingWindowPrivate::sendWndState() {
    IConfDataContainer* c = container();
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (writer) writer->WriteWndState(wndState, {}, 1);
}

// Counts in the toolbar's own size. With the bar at (800, 0) and a toolbar of 300 by 40 it goes to
// x = 800 + 300 = 1100 and y = 0 + 2 * 40 + 6 = 86, near the bar's lower edge; its size does not
// change.
void FloatingWindowPrivate::placeMarkToolBar() {
    if (!markToolBar) return;
    const int w = markToolBar->width();
    const int h = markToolBar->height();
    markToolBar->setGeometry(q->x() + w, q->y() + 2 * h + 6, w, h);
}

// A window manager stacks a window above the window it is transient for and
// in that window's layer. A board or an annotation window that covers the
// screen and has the focus rises into the full-screen layer, above every
// stay-on-top window; the toolbars, transient for it, rise with it. Without a
// window manager the window raised last is on top.
void FloatingWindowPrivate::floatOver(QWidget* window) {
    QWindow* parent = nullptr;
    if (window) {
        // Asking for the id makes Qt create the native window; before that windowHandle() can be
        // null and there would be nothing to be transient for. The bars below need the same.
        window->winId();
        parent = window->windowHandle();
    }
    for (QWidget* bar : {static_cast<QWidget*>(q), static_cast<QWidget*>(markToolBar.data())}) {
        if (!bar) continue;
        bar->winId();
        if (QWindow* handle = bar->windowHandle()) handle->setTransientParent(parent);
    }
}

void FloatingWindowPrivate::raiseBars() {
    // The mark toolbar comes last and so ends up above the bar where they overlap. Hidden ones are
    // left out.
    for (QWidget* bar : {static_cast<QWidget*>(q), static_cast<QWidget*>(markToolBar.data())})
        if (bar && bar->isVisible()) bar->raise();
}

QWidget* FloatingWindowPrivate::annotationWindow() {
    // Finds the window by its class name, at run time. Renaming that class would not fail to
    // compile; this would just return null, and floatOver() would then clear the transient parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("ScreenshotView")) return w;
    return nullptr;
}

void FloatingWindowPrivate::hideMarkTools() {
    if (markToolBar) markToolBar->hideAll();
}

void FloatingWindowPrivate::abandonShare(const QString& why) {
    qCDebug(lcMeeting) << "FloatingWindow: the share does not begin:" << why;
    // enterShare() has started the timer before it finds that the share cannot begin; left
    // running, it would still move the bar later. The caller has already set DataActive back to 0.
    autoHideTimer->stop();
    snapframe.hideFrame();
    MeetingController* m = manager();
    VLToast::getInstance()->showToastOnWidget(m ? m->meetingWindow() : nullptr, why, FloatingWindow::kToastMs);
    if (!m) return;
    // Queued: the manager is still inside its own switch into share mode.
    QPointer<MeetingController> guard(m);
    QMetaObject::invokeMethod(
        q,
        [guard] {
            // By the time this runs the mode may have been left already, or the controller may be
            // gone; both are tested again.
            if (guard && guard->getShareMode() != 0) guard->switchToShareMode(false, false);
        },
        Qt::QueuedConnection);
}

void FloatingWindowPrivate::applyDeviceButtons() {
    IConfDataContainer* c = container();
    RoomUserInfo local;
    const bool haveLocal = localUser(local);
    const bool phoneAudio = haveLocal && local.BindTerminal != 0;
    // With R7 control the local devices do not matter: both buttons are enabled, and a bound
    // telephone takes away just the microphone arrow.
    if (MeetingStator::getInstance()->hasR7Control()) {
        cameraBtn->setEnabled(true);
        audioBtn->setEnabled(true);
        videoMoreBtn->show();
        audioMoreBtn->setVisible(!phoneAudio);
        return;
    }
    if (!c) return;
    OldClientConfig client;
    if (IConfConfig* config = c->GetConfig()) config->ReadClientConfig(client);
    IAudioDevice* audio = c->GetAudioDevice();
    const int devices = audio ? audio->GetCaptureDeviceCount() : 0;
    const bool audioUsable = client.EnableAudio && devices > 0;
    const bool videoUsable = client.EnableVideo && c->GetVideoDevCount() > 0;
    // From here on the buttons are only disabled, never enabled. With no capture device and no
    // telephone the audio button is disabled and its arrow hidden; with a telephone bound the
    // button keeps its state and the arrow is still hidden.
    if (!videoUsable) cameraBtn->setEnabled(false);
    if (!audioUsable && !phoneAudio) audioBtn->setEnabled(false);
    // The camera arrow goes by the channels in our own user record, not by the device count used
    // for the button.
    videoMoreBtn->setVisible(haveLocal && local.VideoChannels.GetChannelCount() > 0);
    audioMoreBtn->setVisible(devices > 0 && !phoneAudio);
}

void FloatingWindow::enterShare(bool whiteBoard) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "FloatingWindow::enterShare" << whiteBoard;
    // Buttons go back to their starting look, and those that depend on the kind of share are
    // hidden until its branch shows them.
    d->pauseShareBtn->setQssState(0, true);
    d->pauseShareBtn->setToolTip(text("VL10299", "暂停共享"));
    d->markBtn->hide();
    d->markBtn->setQssState(0, true);
    d->markBtn->setEnabled(true);
    d->pauseShareBtn->hide();
    d->shareControlBtn->hide();

    // DataActive still describes the share before this one. A screen share has a host to stop; a
    // board has none, so the room is just told that it ended.
    if (d->wndState.DataActive == 1) {
        d->snapframe.hideFrame();
        d->stopScreenShare();
    } else if (d->wndState.DataActive == 10) {
        d->wndState.DataActive = 0;
        d->sendWndState();
    }
    // Only after stopScreenShare(), which looks at marking to end a running annotation. Clearing
    // it earlier would leave the annotation on the screen.
    d->paused = false;
    d->marking = false;

    if (whiteBoard) {
        // The board first: a window manager ignores a transient parent
        // that it does not manage yet.
        d->floatOver(d->tabs.get());
        d->tabs->showWhiteBoard();
        d->tabs->maxBtnClicked();
        show();
        d->showShareListForShare();
        d->markBtn->show();
        d->markBtn->setQssState(0, true);
        d->wndState.DataActive = 10;
        if (d->markToolBar) {
            // Target 0 is used for the board; switchMark() uses 1 for the annotation on the
            // screen.
            d->markToolBar->showForTarget(0);
            d->markBtn->setQssState(1, true);
            d->tabs->followMarkTools(d->markToolBar);
            d->placeMarkToolBar();
        }
        // Last, since the board, the share list and the toolbars have all been shown by now.
        d->raiseBars();
    } else {
        d->floatOver(nullptr);
        d->prepareScreenCapture();
        d->showShareListForShare();
        // Set ahead of the checks and put back to 0 by both failures below. Those return before
        // sendWndState(), so the room hears nothing of a share that did not begin.
        d->wndState.DataActive = 1;
        d->autoHideTimer->start();
        RoomUserInfo local;
        // DataState 2 marks the presenter. A local record that cannot be read counts as not being
        // the presenter.
        if (!d->localUser(local) || local.DataState != 2) {
            qCDebug(lcMeeting) << "不是主讲,没有共享权限";
            d->wndState.DataActive = 0;
            d->abandonShare(text("VL90490", "只有主讲人可以共享屏幕"));
            return;
        }
        d->startScreenShare();
        if (d->screenHostRunning != 1) {
            // Nothing would be seen: the room is not told a screen is shared.
            d->wndState.DataActive = 0;
            d->abandonShare(text("VL90491", "屏幕共享无法启动，请稍后重试"));
            return;
        }
        d->markBtn->show();
        d->markBtn->setQssState(0, true);
        d->pauseShareBtn->show();
        if (ConfigMgr::isWindows()) d->shareControlBtn->show();
        IUserManager* users = d->users();
        // More than one user means there is somebody besides ourselves to give control to.
        if (users && users->GetUserCount() > 1) d->shareControlBtn->setEnabled(true);
        show();
    }
    // Both kinds of share meet here, with DataActive at 10 or 1, so one message covers either.
    d->sendWndState();
    flustRecordTip();
    d->applyDeviceButtons();
}

void FloatingWindow::stopBtnClicked() {
    qCDebug(lcMeeting) << "FloatingWindow::stopBtnClicked";
    // During a pause DataActive is 0 and the host has already stopped, so this step is skipped. A
    // board needs no host stopped, just the message below.
    if (d->wndState.DataActive == 1) {
        d->snapframe.hideFrame();
        d->stopScreenShare();
    }
    d->wndState.DataActive = 0;
    d->sendWndState();
    // A hidden bar sends the message but does not switch the controller's mode. OnUserDataState()
    // also comes through here, at times when the bar may not be showing.
    if (isVisible()) {
        if (MeetingController* manager = d->manager()) manager->switchToShareMode(false, false);
    }
}

void FloatingWindow::pauseBtnClicked() {
    // paused still holds the state before the click and is flipped at the end. Resuming reuses the
    // rectangle kept in screenHostConfig; the room sees DataActive go to 0 for the pause and back
    // to 1.
    if (d->paused) {
        d->startScreenShare();
        d->wndState.DataActive = 1;
        d->sendWndState();
        d->pauseShareBtn->setQssState(0, true);
        d->pauseShareBtn->setToolTip(text("VL10299", "暂停共享"));
        d->markBtn->setEnabled(true);
        d->restoreShareList();
        IUserManager* users = d->users();
        if (users && users->GetOnlineUserCount() >= 2) d->shareControlBtn->setEnabled(ConfigMgr::isWindows());
    } else {
        // Before marking is cleared below: if an annotation is on, this call ends it through
        // switchMark(), which needs the old value.
        d->stopScreenShare();
        d->wndState.DataActive = 0;
        d->sendWndState();
        d->snapframe.hideFrame();
        d->pauseShareBtn->setQssState(1, true);
        d->pauseShareBtn->setToolTip(text("VL10390", "继续共享"));
        d->shareControlBtn->setEnabled(false);
        // There is no running share to mark during a pause; resuming enables the button again.
        d->markBtn->setEnabled(false);
        d->hideMarkTools();
        d->markBtn->setQssState(0, true);
        d->marking = false;
    }
    d->paused = !d->paused;
}

void FloatingWindow::markBtnClicked() {
    const qint64 now = nowMs();
    const qint64 since = now - d->lastMarkClick;
    // Two guards: one against a quick double click, which would switch marking on and off again,
    // and one against a click that arrives while the switch is still running. An ignored click
    // does not restart the interval.
    if (since < kMarkGuardMs || d->markSwitching) return;
    d->lastMarkClick = now;
    d->markSwitching = true;
    switchMark();
    d->markSwitching = false;
}

// Three ways through: no screen painter (just the tools are shown or hidden), annotation on (end
// it) and annotation off (start it). Each reads marking as it was before; the last line flips it.
void FloatingWindow::switchMark() {
    IConfDataContainer* c = d->container();
    IScreenPaint* paint = c ? c->GetScreenPaint() : nullptr;
    MeetingController* manager = d->manager();
    IMeetingWindow* meetingUi = manager ? manager->meetingWindow() : nullptr;
    if (!paint) {
        // enterShare() shows the tools for a board while marking is still false. So the first
        // switch hides them and the second shows them again.
        if (!d->marking) {
            d->hideMarkTools();
            d->markBtn->setQssState(0, true);
        } else {
            if (d->markToolBar) d->markToolBar->show();
            d->markBtn->setQssState(1, true);
        }
    } else if (d->marking) {
        // The reverse of the start: hidden first, then disabled, whereas the start enables the
        // painter before showing it.
        paint->Show(0, -1);
        paint->SetEnable(0);
        d->hideMarkTools();
        d->floatOver(nullptr);
        d->markBtn->setQssState(0, true);
        // Starting the annotation closed the share list with the bar.
        d->restoreShareList();
        ShareConfig* share = ConfigMgr::getInstance() ? ConfigMgr::getInstance()->shareConfig() : nullptr;
        // Puts back the configured choice that was overridden when the annotation started.
        c->VncShowSelf(share && share->hideVelmoraWin() ? 0 : 1);
    } else {
        // The program's own popups, frame and windows leave the screen before the painter starts.
        // What is hidden here is brought back below in matching calls, so an added hide needs its
        // counterpart there.
        if (meetingUi) meetingUi->hidePopWidget();
        d->snapframe.hideFrame();
        TopSide::hideOpenWindows();
        if (d->meetingToolbar) d->meetingToolbar->hidePopWidget();
        hideAll();
        // Handles pending events and synchronizes with the window system, so the hiding above has
        // been passed on before the painter is shown. Events run here, which is why markSwitching
        // exists.
        QGuiApplication::sync();
        paint->SetEnable(1);
        paint->Show(1, d->snapframe.screenIndex());
        // Between two steps on purpose: the annotation window can be found only after Show(), and
        // the bars must get their transient parent before they are shown.
        d->floatOver(FloatingWindowPrivate::annotationWindow());
        d->placeMarkToolBar();
        if (d->markToolBar) d->markToolBar->showForTarget(1);
        // hideAll() has set this button to 0, so the marked look is given after it.
        d->markBtn->setQssState(1, true);
        if (meetingUi) meetingUi->reShowPopWidget();
        d->snapframe.showFrame();
        TopSide::restoreOpenWindows();
        if (d->meetingToolbar) d->meetingToolbar->reShowPopWidget();
        show();
        d->raiseBars();
        // Whatever the configuration says, our own windows are shown while annotating, since the
        // annotation window is one of them. Ending the annotation restores the setting.
        c->VncShowSelf(1);
    }
    d->marking = !d->marking;
}

// Toggles the list. It is placed before it is shown, with its top left corner at the bottom left
// corner of the button, in screen coordinates.
void FloatingWindow::controlBtnClicked() {
    UserListUi* list = d->userList;
    if (list->isVisible()) {
        list->hide();
        return;
    }
    list->move(d->shareControlBtn->mapToGlobal(QPoint(0, d->shareControlBtn->height())));
    list->showUserList();
}

UserListUi* FloatingWindow::userList() const { return d->userList; }

void FloatingWindow::cameraArrowClicked() {
    // A popup that is already open stays where it is; one that is not set or already destroyed is
    // skipped.
    if (!d->cameraChooseUi || d->cameraChooseUi->isVisible()) return;
    const QPoint p = mapToGlobal(d->videoMoreBtn->mapTo(this, QPoint(0, 0)));
    d->cameraChooseUi->showPopup();
    // Moved after showing, so this position is the one that counts. The height of the top row is
    // added to the arrow's own top: an arrow at (500, 17) with a row of 45 puts the popup at (500,
    // 62).
    d->cameraChooseUi->move(p.x(), p.y() + d->widgetTop->height());
}

void FloatingWindow::audioArrowClicked() {
    if (!d->microphoneChooseUi || d->microphoneChooseUi->isVisible()) return;
    const QPoint p = mapToGlobal(d->audioMoreBtn->mapTo(this, QPoint(0, 0)));
    d->microphoneChooseUi->showPopup();
    d->microphoneChooseUi->move(p.x(), p.y() + d->widgetTop->height());
}

void FloatingWindow::cameraBtnClicked() {
    // State 2 is the open camera, as the R7 call below shows, and 0 the closed one. Any state
    // other than 0 closes it.
    d->cameraState = d->cameraState == 0 ? 2 : 0;
    d->cameraBtn->setQssState(d->cameraState, true);
    // Tells the listeners of this button; the controller and, in an R7 meeting, the R7 camera are
    // then told separately.
    emit d->cameraBtn->qssStateChanged(d->cameraState);
    if (MeetingController* manager = d->manager()) manager->switchVideoState(static_cast<BYTE>(d->cameraState));
    if (MeetingStator::getInstance()->isR7Meeting())
        R7::R7BizService::getInstance()->openR7Camera(MeetingStator::getInstance()->currentR7Id64(),
                                                      d->cameraState == 2);
}

void FloatingWindow::audioBtnClicked() {
    MeetingController* manager = d->manager();
    // The meeting window does the switching. Its button's new state comes back through
    // audioBtnStateChanged(), so nothing is set here.
    if (manager && manager->meetingWindow()) manager->meetingWindow()->audioBtnClicked();
}

void FloatingWindow::slot_flushR7DeviceInfo() {
    if (!MeetingStator::getInstance()->isR7Meeting()) return;
    const R7::R7DeviceInfoList list = MeetingStator::getInstance()->r7DeviceInfoList();
    // With at most one microphone and one speaker there is nothing to choose, so the arrow goes
    // and an open popup closes. Two microphones and one speaker are enough to keep the arrow,
    // unless a telephone is bound.
    if (list.mics.size() <= 1 && list.speakers.size() <= 1) {
        d->audioMoreBtn->hide();
        if (d->microphoneChooseUi) d->microphoneChooseUi->hidePopup();
        return;
    }
    // A record that cannot be read counts as no telephone bound.
    RoomUserInfo local;
    d->audioMoreBtn->setVisible(!d->localUser(local) || local.BindTerminal == 0);
}

void FloatingWindow::audioBtnStateChanged(int value) { d->audioBtn->setQssState(value, true); }

void FloatingWindow::cameraBtnStateChanged(int value) {
    d->cameraBtn->setQssState(value, true);
    // Keeps the next click in step: after the meeting window reports 2, a click here gives 0.
    d->cameraState = value;
}

// ---- room events ----

void FloatingWindow::OnUserDataState(DWORD dwStateUserID, BYTE bDataState) {
    VL_ASSERT_UI_THREAD();
    // A new presenter: nobody holds control of our screen any more.
    if (bDataState == 2) d->userList->clearControlUser();
    IUserManager* users = d->users();
    // Only the local participant's own state ends the local share.
    const bool local = users && dwStateUserID == users->GetLocalUserID();
    // Our own state 2 ends what is being shared whether or not the bar shows; our own state 0 does
    // so only while it shows. The same states of another participant leave the local share alone.
    if (local && (bDataState == 2 || (bDataState == 0 && isVisible()))) stopBtnClicked();
}

void FloatingWindow::userEnter(RoomUserInfo& userInfo) {
    VL_ASSERT_UI_THREAD();
    if (userInfo.TerminalType == 8) return;
    IUserManager* users = d->users();
    // Worked out afresh from the counts, so it serves joining and leaving alike. Two users online
    // with a running host on Windows enable the button; during a pause the host is not running and
    // the button stays disabled.
    d->shareControlBtn->setEnabled(users && users->GetOnlineUserCount() >= 2 && d->screenHostRunning == 1 &&
                                   ConfigMgr::isWindows());
}

// Only the terminal type of the record is read there; the decision comes from the user manager's
// count.
void FloatingWindow::userLeave(RoomUserInfo userInfo) { userEnter(userInfo); }

void FloatingWindow::flustRecordTip() {
    IConfDataContainer* c = d->container();
    IConfRecorder* rec = c ? c->GetRecorder() : nullptr;
    const int state = rec ? rec->GetRecordState() : 0;
    // Recorder state 1 gives the label look 1 and state 2 look 0. Any other state, or no recorder,
    // hides it.
    if (state == 1 || state == 2) {
        d->recordTipLabel->setQssState(state == 1 ? 1 : 0, true);
        d->recordTipLabel->show();
    } else {
        d->recordTipLabel->hide();
    }
}

// ---- auto-hide and closing ----

void FloatingWindow::autoHide(bool hide) {
    // Centres the bar on the primary screen and, to hide, lifts it by the height of the top row.
    // On a screen of 1920 at (0, 0) a bar 350 wide goes to x = (1920 - 350) / 2 = 785 and y = -45:
    // the lower row stays in sight, and the pointer entering it brings the bar back.
    const QRect screen = MeetingScreens::primaryGeometry();
    const int x = screen.left() + (screen.width() - width()) / 2;
    const int y = hide ? screen.top() - d->widgetTop->height() : screen.top();
    move(x, y);
}

bool FloatingWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && watched == d->movechange) {
        autoHide(false);
        return true;
    }
    if (event->type() == QEvent::Leave &&
        (watched == d->movechange || watched == d->widgetTop || watched == d->labelMeetingID ||
         watched == d->shareMenu || (d->shareChooseUi && watched == d->shareChooseUi.data()))) {
        const QPoint p = mapFromGlobal(QCursor::pos());
        // The bar stays down while the pointer is still over the top row, as when it moves from
        // one watched widget to another, and while the menu is open. In the second case the menu's
        // sig_hide slides it up later.
        if (!QRect(0, 0, d->widgetTop->width(), d->widgetTop->height()).contains(p) && !d->shareMenu->isVisible()) {
            autoHide(true);
            return true;
        }
    }
    // The menu goes to the right of its button and level with the top of the bar. The event is not
    // consumed, so the menu still handles its own showing.
    if (event->type() == QEvent::Show && watched == d->shareMenu) {
        const QPoint p = mapToGlobal(d->moreBtn->mapTo(this, QPoint(0, 0)));
        d->shareMenu->move(p.x() + d->moreBtn->width(), y());
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingWindow::closeEvent(QCloseEvent* event) {
    MeetingController* manager = d->manager();
    // Closing takes two rounds. The first is refused and asks the user; a yes sets the flag and
    // sends the request signal. A close that finds the flag set clears it again and is accepted.
    if (manager && manager->isCloseRequested()) {
        manager->toggleCloseRequested();
        event->accept();
        return;
    }
    event->ignore();
    MessageBoxInfo info;
    info.id = 5;
    info.title = text("VL10522", "Velmora");
    info.text = text("VL10114", "你确定结束此会议吗？");
    info.parent = this;
    // The answer may come after the controller is gone; the signal is sent even then.
    QPointer<MeetingController> guard(manager);
    info.callback = [guard](MessageBoxReply reply) {
        // Any reply other than No counts as agreement.
        if (reply == MessageBoxReplyNo) return;
        if (guard) guard->toggleCloseRequested();
        emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    };
    MessageboxManage::getInstance()->showQuestion(info);
}

// ---- accessors ----

VLSnapframe* FloatingWindow::getSnapframe() const { return &d->snapframe; }
bool FloatingWindow::isMarking() const { return d->marking; }
bool FloatingWindow::isPaused() const { return d->paused; }
bool FloatingWindow::isScreenHostRunning() const { return d->screenHostRunning == 1; }
// A copy, which does not follow later changes; screenHostConfig() below returns a reference to the
// live values, valid as long as this window.
RoomWndState FloatingWindow::wndState() const { return d->wndState; }
const VNCHostConfig& FloatingWindow::screenHostConfig() const { return d->screenHostConfig; }
VLPushButton* FloatingWindow::getCameraBtn() const { return d->cameraBtn; }
VLPushButton* FloatingWindow::getAudioBtn() const { return d->audioBtn; }
QPushButton* FloatingWindow::getAudioMoreBtn() const { return d->audioMoreBtn; }
QWidget* FloatingWindow::getShareToolbar() const { return d->shareToolbar; }
QPushButton* FloatingWindow::stopShareBtn() const { return d->stopShareBtn; }
VLPushButton* FloatingWindow::pauseShareBtn() const { return d->pauseShareBtn; }
VLPushButton* FloatingWindow::markBtn() const { return d->markBtn; }
VLPushButton* FloatingWindow::shareControlBtn() const { return d->shareControlBtn; }
QPushButton* FloatingWindow::moreBtn() const { return d->moreBtn; }
QLabel* FloatingWindow::meetingIdLabel() const { return d->labelMeetingID; }
VLLabel* FloatingWindow::recordTipLabel() const { return d->recordTipLabel; }
QWidget* FloatingWindow::topBar() const { return d->widgetTop; }
QWidget* FloatingWindow::moveChange() const { return d->movechange; }
ShareMenu* FloatingWindow::shareMenu() const { return d->shareMenu; }
