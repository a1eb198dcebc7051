/*
 * Holds the welcome, login and join pages in one stack and moves between them on page signals,
 * tray signals and the outcome of a login. A page change runs onPageChanged, which activates the
 * page and sets the title, and the page shown is saved as the start page for a later run. A login
 * passes two stages: slot_loginResponse handles a refusal, and slot_loginImSucess closes the
 * window once the second stage has succeeded. The shell calls prepareShow before showing the
 * window, and rejectAndClose undoes its tray connections through prepareClose.
 */
#include "login/welcomecontainer.h"

#include <QDebug>
#include <QStackedWidget>

#include "conference/iconfdatacontainer.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "im/imtbldevice.h"
#include "login/joinmeetingwidget.h"
#include "login/loginwidget.h"
#include "login/welcomeconfig.h"
#include "login/welcomewidget.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/meetingside.h"
#include "shell/vlsignaler.h"
#include "shell/vlsignalerguard.h"
#include "widgets/vlloadingwidget.h"

class WelcomeContainerPrivate {
public:
    QObject* tray = nullptr;
    WelcomeWidget* welcome = nullptr;
    LoginWidget* login = nullptr;
    JoinMeetingWidget* join = nullptr;
    VLLoadingWidget* spinner = nullptr;
    VLSignalerGuard guard;
    int autoLogins = 0;
    bool painted = false;
};

WelcomeContainer::WelcomeContainer(QWidget* parent)
    : WelcomeBaseDlg(parent), d(std::make_unique<WelcomeContainerPrivate>()) {
    setObjectName(QStringLiteral("WelcomeContainer"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->welcome = new WelcomeWidget(this);
    d->login = new LoginWidget(this);
    d->join = new JoinMeetingWidget(this);
    // The position in this list becomes the stack index, so the order must agree with WelcomePage,
    // LoginPage and JoinMeetingPage.
    const QVector<IWelcomeWidget*> pages{d->welcome, d->login, d->join};
    for (IWelcomeWidget* page : pages) page->setHostWindow(this);
    for (IWelcomeWidget* page : pages) excludeFromDrag(page->buttons());
    for (IWelcomeWidget* page : pages) stackedWidget()->addWidget(page);
    d->spinner = new VLLoadingWidget(this, true, true);

    connect(d->login, &IWelcomeWidget::startLoading, d->spinner, &WaitingSpinnerWidget::start);
    connect(d->login, &IWelcomeWidget::endLoading, this, &WelcomeContainer::finishLoading);
    connect(d->join, &IWelcomeWidget::endLoading, this, &WelcomeContainer::finishLoading);
    // Connected only after the pages were added, so the first insertion, which makes its page
    // current, does not run onPageChanged.
    connect(stackedWidget(), &QStackedWidget::currentChanged, this, &WelcomeContainer::onPageChanged);
    connect(d->welcome, &WelcomeWidget::onLogin, this, [this] { switchToPage(LoginPage); });
    connect(d->welcome, &WelcomeWidget::onJoinMeeting, this, [this] { switchToPage(JoinMeetingPage); });

    d->guard.connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_begin, this,
                     &WelcomeContainer::slot_meeting_begin);
    d->guard.connect(VLSignaler::getInstance(), &VLSignaler::sig_loginResponse, this,
                     &WelcomeContainer::slot_loginResponse);
    d->guard.connect(ImTblDevice::getInstance(), &ImTblDevice::loginImSucess, this,
                     &WelcomeContainer::slot_loginImSucess);
    // Sets the title and back button for the initial page, for which onPageChanged has not run.
    applyTitle(page());
}

// The page can still be read here, because the stack is a child widget and is deleted later, by
// the base class destructor.
WelcomeContainer::~WelcomeContainer() { saveStartPage(); }

// The stack emits currentChanged only if the index really changes, so the direct activate call is
// what refreshes a page that is already shown. On a real change the page is activated twice, first
// by onPageChanged and then here.
void WelcomeContainer::switchToPage(int index) {
    stackedWidget()->setCurrentIndex(index);
    if (auto* current = qobject_cast<IWelcomeWidget*>(stackedWidget()->currentWidget())) current->activate();
    saveStartPage();
}

int WelcomeContainer::page() const { return stackedWidget()->currentIndex(); }

// The login page is brought up and activated before autoLogin starts.
void WelcomeContainer::startAutoLogin() {
    ++d->autoLogins;
    switchToPage(LoginPage);
    d->login->autoLogin();
}

void WelcomeContainer::setLoginImpl(LoginImpl* login) { d->login->setLoginImpl(login); }

// Only stores the pointer; the tray's signals are connected by the next prepareShow, so set the
// tray before that.
void WelcomeContainer::setSystemTray(QObject* tray) { d->tray = tray; }

JoinMeetingWidget* WelcomeContainer::joinMeetingWidget() const { return d->join; }

LoginWidget* WelcomeContainer::loginWidget() const { return d->login; }

WelcomeWidget* WelcomeContainer::welcomeWidget() const { return d->welcome; }

VLLoadingWidget* WelcomeContainer::loadingWidget() const { return d->spinner; }

int WelcomeContainer::autoLoginsStarted() const { return d->autoLogins; }

// Without a configuration, or with a stored value other than 1 and 2, the welcome page is used.
int WelcomeContainer::savedStartPage() const {
    IConfConfig* cfg = WelcomeConfig::config();
    if (cfg == nullptr) return WelcomePage;
    UIConfig ui;
    cfg->ReadUIConfig(ui);
    if (ui.StartPage == 1) return LoginPage;
    if (ui.StartPage == 2) return JoinMeetingPage;
    return WelcomePage;
}

// The record is read before it is written so that its other settings survive. The join page is
// stored as 2, which savedStartPage maps back to JoinMeetingPage; the welcome page is stored as 3.
// Nothing is saved while there is no configuration.
void WelcomeContainer::saveStartPage() {
    IConfConfig* cfg = WelcomeConfig::config();
    if (cfg == nullptr) return;
    UIConfig ui;
    cfg->ReadUIConfig(ui);
    const int index = page();
    ui.StartPage = index == LoginPage ? 1 : index == JoinMeetingPage ? 2 : 3;
    cfg->WriteUIConfig(ui);
}

// May run again for each showing: Qt::UniqueConnection keeps a repeated call from connecting the
// tray twice. The tray is known only as a QObject, so the connections go by name; a renamed signal
// or slot still compiles and fails only at run time.
void WelcomeContainer::prepareShow() {
    d->login->init();
    d->welcome->init();
    d->join->init();
    if (d->tray != nullptr) {
        connect(d->tray, SIGNAL(activedByClick()), this, SLOT(activeContainer()), Qt::UniqueConnection);
        connect(d->tray, SIGNAL(welcomeJoinMeeting()), this, SLOT(skipToJoinMeetingPage()), Qt::UniqueConnection);
        connect(d->tray, SIGNAL(login()), this, SLOT(skipToLoginPage()), Qt::UniqueConnection);
    }
}

// Must list the same connections as prepareShow, or the tray could still reach a closed window.
void WelcomeContainer::prepareClose() {
    if (d->tray == nullptr) return;
    disconnect(d->tray, SIGNAL(activedByClick()), this, SLOT(activeContainer()));
    disconnect(d->tray, SIGNAL(welcomeJoinMeeting()), this, SLOT(skipToJoinMeetingPage()));
    disconnect(d->tray, SIGNAL(login()), this, SLOT(skipToLoginPage()));
}

void WelcomeContainer::defaultAction() {
    if (auto* current = qobject_cast<IWelcomeWidget*>(stackedWidget()->currentWidget())) current->defaultAction();
}

// Unlike switchToPage, this does not activate the login page again if it is already the current
// one.
void WelcomeContainer::skipToLoginPage() {
    stackedWidget()->setCurrentIndex(LoginPage);
    saveStartPage();
}

void WelcomeContainer::skipToJoinMeetingPage() {
    stackedWidget()->setCurrentIndex(JoinMeetingPage);
    saveStartPage();
}

// Leaves the window alone while a meeting is running, while a meeting window exists, or while the
// start-meeting chooser is showing. Only a hidden chooser does not stand in the way.
void WelcomeContainer::activeContainer() {
    if (IConfDataContainer* container = CoreServices::dataContainer()) {
        if (container->IsInMeeting()) return;
    }
    if (MeetingSide::meetingWindow() != nullptr) return;
    if (QWidget* chooser = MeetingSide::startMeetingChooser()) {
        if (!chooser->isHidden()) return;
    }
    if (!isVisible()) setVisible(true);
    if (!isActiveWindow()) activateWindow();
    if (isHidden()) show();
    if (isMinimized()) showNormal();
}

void WelcomeContainer::finishLoading() { d->spinner->stop(); }

// A failure stops the spinner and leaves the window open, so the user can try again.
void WelcomeContainer::slot_loginImSucess(bool success) {
    d->spinner->stop();
    if (success) rejectAndClose();
}

void WelcomeContainer::slot_meeting_begin() {
    showNormal();
    rejectAndClose();
    saveStartPage();
}

// After a success the spinner keeps turning until slot_loginImSucess runs. After a failure,
// switching to the page already shown changes no index but runs its activate once more.
void WelcomeContainer::slot_loginResponse(bool success, QString, bool) {
    saveStartPage();
    if (!success) {
        d->spinner->stop();
        switchToPage(page());
    }
}

// The page is taken from the stack; index serves only to choose the title. The cast gives null
// when the stack has no current page.
void WelcomeContainer::onPageChanged(int index) {
    if (auto* current = qobject_cast<IWelcomeWidget*>(stackedWidget()->currentWidget())) {
        current->window()->activateWindow();
        current->activate();
    }
    applyTitle(index);
}

// Only the login and join pages have a back button and a title; any other index, including -1 for
// an empty stack, gets neither.
void WelcomeContainer::applyTitle(int index) {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    if (index == LoginPage) {
        setBackVisible(true);
        setTitleText(lang->text(QStringLiteral("VL10367"), QStringLiteral("登录")));
    } else if (index == JoinMeetingPage) {
        setBackVisible(true);
        setTitleText(lang->text(QStringLiteral("VL10156"), QStringLiteral("加入会议")));
    } else {
        setBackVisible(false);
        setTitleText(QString());
    }
}

// The title text was fetched in the previous language, so it is looked up again for the current
// page.
void WelcomeContainer::onLanguageChanged() { applyTitle(page()); }

void WelcomeContainer::showEvent(QShowEvent* event) {
    WelcomeBaseDlg::showEvent(event);
    emit sig_show();
}

// A click emits sig_show as well, so its receivers must expect the signal repeatedly while the
// window stays visible.
void WelcomeContainer::mousePressEvent(QMouseEvent* event) {
    WelcomeBaseDlg::mousePressEvent(event);
    emit sig_show();
}

void WelcomeContainer::paintEvent(QPaintEvent* event) {
    WelcomeBaseDlg::paintEvent(event);
    // Paint events recur, so the flag limits the log line to the first one of this window.
    if (!d->painted) {
        d->painted = true;
        // The start-up benchmark waits for this line.
        qCDebug(lcLogin) << "welcome window painted";
    }
}
