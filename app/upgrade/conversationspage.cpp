/*
 * Drives a messenger in a local web page by turning window and sign-in events into `Intercom(...)`
 * script calls. The static sign-in and sign-out handlers note the user's e-mail in a file-level
 * variable, pass the event to ConversationInfoImpl and then tell the window, if there is one. A
 * new window copies the noted e-mail and starts loading its page. Script calls wait until the load
 * succeeds; then the messenger is booted, told of the signed-in user and given the stored account
 * details. Details that arrive later come in through a signal and are applied if they belong to
 * the current user.
 */
#include "upgrade/conversationspage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"
#include "shell/vlpublicfunc.h"
#include "upgrade/conversationinfoimpl.h"
#include "web/ivlwebview.h"
#include "web/vlwebmodule.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {

// Null until getInstance builds the page and again after destroyInstance, so a later getInstance
// builds a new one. The sign-in and sign-out handlers test it directly in order not to build a
// window.
ConversationsPage* g_page = nullptr;
// The signed-in user, noted until the page exists.
QString g_heldEmail;
// This and the address override below are read by the constructor alone: a change affects the next
// window built, not the existing one.
ConversationsPage::ViewFactory g_viewFactory;
QUrl g_pageUrlOverride;

constexpr int kTitleBarHeight = 39;
constexpr int kMargin = 1;
// A web area larger than any screen is a broken setting.
constexpr int kMaxWebSide = 8192;

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Without a core configuration the default-constructed record supplies the values. `version` is
// written in either case and must not be null.
IntercomConfig readSupportSettings(QString* version) {
    OldClientConfig client;
    if (IConfConfig* config = ShellServices::coreConfig()) config->ReadClientConfig(client);
    *version = QString::fromStdU16String(client.Version);
    return client.Intercom;
}

QString pageTitle() { return CVLLanguageManager::getInstance()->text("VL00831", QStringLiteral("在线支持")); }

}  // namespace

// The window's state and the messenger calls made from it. These methods do not test `loaded`;
// their callers must, because `Intercom` cannot be relied on before the page has loaded.
class ConversationsPagePrivate {
public:
    explicit ConversationsPagePrivate(ConversationsPage* page) : q(page) {}

    // With no web view each call does nothing, so callers need no check of their own. The null
    // callback means the script's result is not used.
    void runScript(const QJsonArray& arguments) {
        if (view != nullptr) view->runJavaScript(ConversationsPage::intercomCall(arguments), nullptr);
    }
    // Names no user, which is why logout can use it too. The version and device texts go under
    // keys taken from the configuration: with AppVersionDesc "ver" and version "5.1" the settings
    // hold "ver":"5.1". Those keys must differ from each other and from "app_id", since a second
    // insert under the same key replaces the first.
    void boot() {
        QJsonObject settings;
        settings.insert(QStringLiteral("app_id"), fromUtf8(support.AppId));
        settings.insert(fromUtf8(support.AppVersionDesc), version);
        settings.insert(fromUtf8(support.AppDeviceDesc), deviceText);
        runScript({QStringLiteral("boot"), settings});
    }
    // Takes the user from the manager at the moment of the call, not from `currentEmail`; if
    // nobody is signed in by then, nothing is sent.
    void updateWithLoginUser() {
        const LoginUserMgr* users = LoginUserMgr::getInstance();
        const LoginUser* user = users != nullptr ? users->loginUser() : nullptr;
        if (user == nullptr) return;
        QJsonObject fields;
        fields.insert(QStringLiteral("app_id"), fromUtf8(support.AppId));
        // Sent as text here and in the account-details update, so both calls give the id in the
        // same form.
        fields.insert(QStringLiteral("user_id"), QString::number(user->userId()));
        fields.insert(QStringLiteral("name"), user->displayName());
        fields.insert(QStringLiteral("email"), user->email());
        fields.insert(fromUtf8(support.AppDeviceDesc), deviceText);
        fields.insert(fromUtf8(support.AppVersionDesc), version);
        runScript({QStringLiteral("update"), fields});
    }
    // Sends part of the record only: the key code, login name, e-mail and display name stay out of
    // the page.
    void updateWithAccountDetails(const SupportAccountDetails& details) {
        QJsonObject company;
        company.insert(QStringLiteral("id"), QString::number(details.companyId));
        company.insert(QStringLiteral("name"), details.companyName);
        company.insert(QStringLiteral("size"), details.companySize);
        company.insert(QStringLiteral("website"), details.companyWebSite);
        company.insert(QStringLiteral("industry"), details.companyIndustry);
        QJsonObject fields;
        fields.insert(QStringLiteral("user_id"), QString::number(details.userId));
        // The cast selects one QString::number overload whatever integer type time_t is. An unset
        // time of 0 goes out as "0".
        fields.insert(QStringLiteral("created_at"), QString::number(static_cast<qint64>(details.signUpTime)));
        fields.insert(QStringLiteral("phone"), details.phone);
        fields.insert(QStringLiteral("active_time"), QString::number(static_cast<qint64>(details.activeTime)));
        fields.insert(QStringLiteral("meetings_plan"), details.meetingsPlan);
        fields.insert(QStringLiteral("rooms_plan"), details.roomsPlan);
        fields.insert(QStringLiteral("company"), company);
        runScript({QStringLiteral("update"), fields});
    }

    ConversationsPage* q;
    IVLWebView* view = nullptr;  // a child widget of the page
    QWidget* viewWidget = nullptr;
    VlTitleBar* titleBar = nullptr;
    QVBoxLayout* layout = nullptr;
    // Set by the first successful load; gates the script calls.
    bool loaded = false;
    // Keeps later openings from centring again, so the window stays where it was moved to.
    bool placed = false;
    QUrl pageUrl;
    IntercomConfig support;
    QString version;
    QString deviceText;
    QString userAgent;
    QSize windowSize;
    // Empty means nobody is signed in. Account details are matched against it by login name.
    QString currentEmail;
    QMetaObject::Connection infoConnection;
};

// The settings are read first because the device text, window size and user agent are all derived
// from them.
ConversationsPage::ConversationsPage() : d(std::make_unique<ConversationsPagePrivate>(this)) {
    setObjectName(QStringLiteral("ConversationsPage"));
    d->support = readSupportSettings(&d->version);
    d->deviceText =
        QStringLiteral("%1-%2").arg(fromUtf8(d->support.AppOsName), VLPublicFunc::getInstance()->localMacAddress());
    d->windowSize = windowSizeFor(d->support.Width, d->support.Height);
    // Joined without a separator: "Win" and "5.1" give "Win5.1".
    d->userAgent = QStringLiteral("%1%2").arg(fromUtf8(d->support.AppOsName), d->version);

    d->titleBar = new VlTitleBar(this, true);
    d->titleBar->setObjectName(QStringLiteral("titleBar"));
    d->titleBar->excludeSiblingButtons();
    d->titleBar->clearHandlers();
    d->titleBar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    // Closing only hides: the page and its messenger stay for the next opening.
    d->titleBar->setExitHandler([this] { return close(); });
    d->titleBar->setFixedHeight(kTitleBarHeight);

    // A factory that has been set takes precedence over the web module. Either may return null, so
    // later uses of the view test for it.
    d->view = g_viewFactory ? g_viewFactory(this) : VLWebModule::createView(this);
    if (d->view != nullptr) {
        d->viewWidget = d->view->widget();
        d->view->setUserAgent(d->userAgent);
        // The messenger runs in the page's file:// origin: it may read no
        // other local file.
        d->view->setLocalContentCanAccessFileUrls(false);
        IVLWebView::Handlers handlers;
        handlers.loadFinished = [this](bool ok) { slotLoadFinished(ok); };
        d->view->setHandlers(std::move(handlers));
    } else {
        // Without the web module the window keeps its size and shows nothing.
        d->viewWidget = new QWidget(this);
    }
    d->viewWidget->setObjectName(QStringLiteral("webArea"));

    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    d->layout->setSpacing(0);
    d->layout->addWidget(d->titleBar);
    d->layout->addWidget(d->viewWidget);

    d->pageUrl = g_pageUrlOverride.isValid() ? g_pageUrlOverride : pageUrlFor(QCoreApplication::applicationDirPath());
    if (ConversationInfoImpl* info = ConversationInfoImpl::getInstance()) {
        // The connection is made once, so ConversationInfoImpl must exist before the page is
        // built. Delivery is queued: the user may have changed by the time the slot runs, which
        // its name check covers.
        d->infoConnection = connect(info, &ConversationInfoImpl::sigUserInfoResult, this,
                                    &ConversationsPage::slotUserInfoResult, Qt::QueuedConnection);
    }
    // The token itself is a secret of the deployment: only its length is logged.
    ShellServices::trace("Intercom setting app_id=%s, access_token length=%d\n", d->support.AppId.c_str(),
                         static_cast<int>(d->support.AccessToken.size()));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(d->windowSize);
    d->currentEmail = g_heldEmail;
    // Loading starts after the handlers and `currentEmail` are set, because slotLoadFinished
    // depends on both.
    if (d->view != nullptr) d->view->load(d->pageUrl);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

ConversationsPage::~ConversationsPage() {
    // The view is a child widget and goes after this object: its own
    // teardown must reach nothing here.
    if (d->view != nullptr) d->view->setHandlers(IVLWebView::Handlers());
    disconnect(d->infoConnection);
    CVLLanguageManager::getInstance()->removeListener(this);
}

ConversationsPage* ConversationsPage::getInstance() {
    if (g_page == nullptr) g_page = new ConversationsPage;
    return g_page;
}

ConversationsPage* ConversationsPage::existingInstance() { return g_page; }

// The pointer is cleared before the delete, so code reached during destruction sees no page
// through existingInstance instead of a half-destroyed one.
void ConversationsPage::destroyInstance() {
    ConversationsPage* page = g_page;
    g_page = nullptr;
    delete page;
}

// The support token is read from the configuration afresh at each sign-in. The account request may
// start before the page is told of the user: its details reach the page through a queued signal,
// after userLoggedIn has set the e-mail they are compared with.
void ConversationsPage::onImLoginSuccess() {
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    g_heldEmail = users != nullptr && users->loginUser() != nullptr ? users->loginUser()->email() : QString();
    if (ConversationInfoImpl* info = ConversationInfoImpl::getInstance()) {
        OldClientConfig client;
        if (IConfConfig* config = ShellServices::coreConfig()) config->ReadClientConfig(client);
        info->requestUserInfo(fromUtf8(client.Intercom.AccessToken));
    }
    if (g_page != nullptr) g_page->userLoggedIn();
}

// Clearing the noted e-mail first means a window built after logout starts with no user.
void ConversationsPage::onLogout() {
    g_heldEmail.clear();
    if (ConversationInfoImpl* info = ConversationInfoImpl::getInstance()) info->userLoggedOut();
    if (g_page != nullptr) g_page->userLoggedOut();
}

QString ConversationsPage::heldUserEmail() { return g_heldEmail; }

void ConversationsPage::setViewFactory(ViewFactory factory) { g_viewFactory = std::move(factory); }

void ConversationsPage::setPageUrlOverride(const QUrl& url) { g_pageUrlOverride = url; }

// fromLocalFile handles drive letters and characters such as "#", which would otherwise start a
// fragment.
QUrl ConversationsPage::pageUrlFor(const QString& programFolder) {
    QString folder = programFolder;
    if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return QUrl::fromLocalFile(folder + QStringLiteral("/web/conversation.html"));
}

// Sizes are clamped before the frame is added: 400 x 600 gives 402 x 641, a negative size counts
// as 0, and 10000 becomes 8192 before the margins.
QSize ConversationsPage::windowSizeFor(int webWidth, int webHeight) {
    const int width = std::clamp(webWidth, 0, kMaxWebSide);
    const int height = std::clamp(webHeight, 0, kMaxWebSide);
    return {width + kMargin * 2, height + kMargin * 2 + kTitleBarHeight};
}

// Serialises the arguments as one array and strips its brackets: ["update",{"phone":"1"}] becomes
// Intercom("update",{"phone":"1"}), and an empty array gives Intercom(). JSON escaping keeps a
// quote inside a value from ending its string.
QString ConversationsPage::intercomCall(const QJsonArray& arguments) {
    QString list = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    // The two line separators JSON allows in strings and older script
    // grammars do not.
    list.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    // Relies on the compact format, where the brackets are exactly the first and last characters;
    // the indented format ends with a line break.
    return QStringLiteral("Intercom(%1)").arg(list.mid(1, list.size() - 2));
}

void ConversationsPage::showConversation() {
    if (!d->placed) {
        // The first opening puts the window in the middle of the screen.
        d->placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    d->viewWidget->show();
    // Skipped while the page is still loading; the window itself is shown regardless.
    if (d->loaded) d->runScript({QStringLiteral("show")});
    raise();
    activateWindow();
}

// Before the load only the e-mail is noted; slotLoadFinished then makes the announcement.
void ConversationsPage::userLoggedIn() {
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    d->currentEmail = users != nullptr && users->loginUser() != nullptr ? users->loginUser()->email() : QString();
    if (d->loaded) d->updateWithLoginUser();
}

// With the page not loaded there is no messenger to shut down, and the cleared e-mail makes
// slotLoadFinished boot it without a user.
void ConversationsPage::userLoggedOut() {
    hide();
    d->currentEmail.clear();
    if (!d->loaded) return;
    d->runScript({QStringLiteral("shutdown")});
    d->boot();
}

QString ConversationsPage::userEmail() const { return d->currentEmail; }

bool ConversationsPage::isLoaded() const { return d->loaded; }

IVLWebView* ConversationsPage::view() const { return d->view; }

VlTitleBar* ConversationsPage::titleBar() const { return d->titleBar; }

QUrl ConversationsPage::pageUrl() const { return d->pageUrl; }

QString ConversationsPage::userAgent() const { return d->userAgent; }

QString ConversationsPage::deviceText() const { return d->deviceText; }

// The constructor also calls this for the first title, so the title bar must already exist.
void ConversationsPage::onLanguageChanged() {
    const QString title = pageTitle();
    setWindowTitle(title);
    d->titleBar->titleLabel()->setText(title);
}

void ConversationsPage::slotUserInfoResult(QString qstrUserName, QString qstrKeyCode, QString qstrEmail,
                                           QString qstrDisplayName, QString qstrPhone, QString qstrCompanyName,
                                           QString qstrCompanyIndustry, QString qstrCompanySize,
                                           QString qstrCompanyWebSite, QString qstrMeetingsPlan, QString qstrRoomsPlan,
                                           long lUserID, long lCompanyID, time_t tSignUpTime, time_t tActiveTime) {
    // Details of a user no longer (or not yet) announced are not applied.
    if (!d->loaded || d->currentEmail.isEmpty() || qstrUserName != d->currentEmail) return;
    // Filled by position, so the order must follow the fields of SupportAccountDetails. Most are
    // strings, and two swapped ones would still compile.
    d->updateWithAccountDetails(SupportAccountDetails{qstrUserName, qstrKeyCode, qstrEmail, qstrDisplayName, qstrPhone,
                                                      qstrCompanyName, qstrCompanyIndustry, qstrCompanySize,
                                                      qstrCompanyWebSite, qstrMeetingsPlan, qstrRoomsPlan, lUserID,
                                                      lCompanyID, tSignUpTime, tActiveTime});
}

// Booting comes before any update, since the updates address a running messenger. A failed load
// sends nothing.
void ConversationsPage::slotLoadFinished(bool bSuccess) {
    if (!bSuccess) {
        qCWarning(lcUpgrade) << "ConversationsPage: the support page did not load";
        return;
    }
    d->loaded = true;
    d->boot();
    // A window opened after the sign-in tells the messenger who is signed in.
    if (d->currentEmail.isEmpty()) return;
    d->updateWithLoginUser();
    // Details that arrived before the load were dropped by slotUserInfoResult, so the last answer
    // is fetched here. Its login name must match, as it does there.
    const ConversationInfoImpl* info = ConversationInfoImpl::getInstance();
    const SupportAccountDetails* details = info != nullptr ? info->lastAccountDetails() : nullptr;
    if (details != nullptr && details->userName == d->currentEmail) d->updateWithAccountDetails(*details);
}
