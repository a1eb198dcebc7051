/*
 * Shows a small popup with two buttons, one for sharing a screen and one for the whiteboard. A
 * screen click goes directly to slotSelectScreenIndex when there is one screen; with several, the
 * picker opens and its signal leads to the same slot. That slot makes the checks and either moves
 * a running share or starts one. The whiteboard path checks the board's state and then asks the
 * controller to switch. Both read the controller's share mode first, where 2 is handled as a
 * running screen share and 1 as a running whiteboard.
 */
#include "panels/sharechooseui.h"

#include <QDebug>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "panels/floatingwindow.h"
#include "panels/qml/meetingfunction.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/imeetingwindow.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "widgets/vlsnapframe.h"
#include "widgets/vltoast.h"

namespace {
QString text(const char* key, const char* defaultText) {
    // The default text is decoded as UTF-8 because the callers pass Chinese literals; the keys are
    // plain ASCII.
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}
}  // namespace

ShareChooseUI::ShareChooseUI(QWidget* parent) : FloatChildUi(parent) {
    setObjectName(QStringLiteral("ShareChooseUI"));
    resize(145, 62);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    layout->addWidget(widget);
    m_screenBtn = new QPushButton(widget);
    m_screenBtn->setObjectName(QStringLiteral("shareScreenBtn"));
    // The two buttons fill the 145 by 62 popup except for a one-pixel edge: 1 + 143 leaves one
    // column of 145, and the rows run 1 to 30 and 31 to 60, leaving one of 62.
    m_screenBtn->setGeometry(1, 1, 143, 30);
    m_screenBtn->setLayoutDirection(Qt::LeftToRight);
    m_wbBtn = new QPushButton(widget);
    m_wbBtn->setObjectName(QStringLiteral("shareWBBtn"));
    m_wbBtn->setGeometry(1, 31, 143, 30);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // On X11 a window that bypasses the window manager gets no keys: the
    // Windows-only flag is left out.
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Popup | Qt::WindowStaysOnTopHint;
#ifdef Q_OS_WIN
    flags |= Qt::BypassWindowManagerHint;
#endif
    setWindowFlags(flags);
    connect(m_screenBtn, &QPushButton::clicked, this, &ShareChooseUI::shareScreenBtnClicked);
    connect(m_wbBtn, &QPushButton::clicked, this, &ShareChooseUI::shareWBbtnClicked);
    // The picker has to exist before this popup is built, since its choice is connected only here.
    if (VlChoseSharingScreenMgr* picker = VlChoseSharingScreenMgr::getInstance())
        connect(picker->getImpl(), &ChoseSharingScreenImpl::selectScreenIndex, this,
                &ShareChooseUI::slotSelectScreenIndex);
    // Needs both buttons, so it runs after they are made and gives them their first labels.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Pairs with addListener in the constructor, so that no language change is sent to a destroyed
// popup.
ShareChooseUI::~ShareChooseUI() { CVLLanguageManager::getInstance()->removeListener(this); }

void ShareChooseUI::onLanguageChanged() {
    setWindowTitle(text("VL10541", "共享"));
    m_screenBtn->setText(text("VL10138", "共享屏幕"));
    m_wbBtn->setText(text("VL10139", "共享白板"));
}

// A controller set on this object comes before the application's. The result may be null, so
// callers check it.
MeetingController* ShareChooseUI::manager() const {
    return m_manager ? m_manager.data() : MeetingSide::meetingManager();
}

IConfDataContainer* ShareChooseUI::container() const {
    return m_container ? m_container : CoreServices::dataContainer();
}

void ShareChooseUI::shareScreenBtnClicked() {
    const int screens = MeetingScreens::count();
    MeetingController* m = manager();
    const int shareMode = m ? m->getShareMode() : 0;
    // With a single screen already shared there is nothing to move to, and the popup stays open.
    // With two screens the click goes on, so that the share can change screens.
    if (shareMode == 2 && screens <= 1) return;
    hidePopup();
    if (screens >= 2) {
        if (VlChoseSharingScreenMgr* picker = VlChoseSharingScreenMgr::getInstance()) picker->show();
        return;
    }
    slotSelectScreenIndex(MeetingScreens::primaryIndex());
}

void ShareChooseUI::shareWBbtnClicked() {
    MeetingController* m = manager();
    if (m && m->getShareMode() == 1) return;
    IConfDataContainer* c = container();
    IWSketchpad* board = c ? c->GetWhiteBoard() : nullptr;
    if (board) {
        const int state = board->GetState();
        // Only states 0 and 5 let the switch go on; state 2, for example, ends with the message.
        // Having no board at all does not stop it.
        if (state != 0 && state != 5) {
            hidePopup();
            QWidget* anchor = m ? m->meetingWindow() : nullptr;
            VLToast::getInstance()->showToastOnWidget(anchor, text("VL10473", "连接服务器失败,请稍后重试"), kToastMs);
            return;
        }
    }
    // Sent before the controller is asked to switch, and also when there is no controller.
    emit sig_shareWhiteBoard();
    hidePopup();
    if (m) m->switchToShareMode(true, true);
}

void ShareChooseUI::slotSelectScreenIndex(int nScreenIndex) {
    MeetingController* m = manager();
    FloatingWindow* floating = m ? m->getFloatingWindow() : nullptr;
    // A floating window can only come from a controller, so past this line m is not null.
    if (!floating) return;
    MeetingFunction* checks = m->getMeetingFunction();
    if (!checks || !checks->checkShareResolution(nScreenIndex)) return;
    // Only the presenter shares a screen: anyone else is told so and the
    // meeting window stays.
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo local;
    // The order matters: local is read only after GetLocalUser has returned 1. A missing container
    // or user manager is treated like a user who is not the presenter.
    if (!users || users->GetLocalUser(local) != 1 || local.DataState != 2) {
        VLToast::getInstance()->showToastOnWidget(m->meetingWindow(), text("VL90490", "只有主讲人可以共享屏幕"),
                                                  kToastMs);
        return;
    }
    VLSnapframe* frame = floating->getSnapframe();
    // A share is already running, so only its frame moves: from screen 0, choosing 0 changes
    // nothing and choosing 1 moves it without another mode switch.
    if (m->getShareMode() == 2) {
        if (frame->screenIndex() == nScreenIndex) return;
        // Switched only while marking is on, and before the frame leaves the screen that was being
        // marked.
        if (floating->isMarking()) floating->switchMark();
        frame->setScreenIndex(nScreenIndex);
        return;
    }
    frame->showFrame();
    frame->setScreenIndex(nScreenIndex);
    // Comes last, so the frame is already shown and set to the chosen screen when the controller
    // changes mode.
    m->switchToShareMode(true, false);
}
