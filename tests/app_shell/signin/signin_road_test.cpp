// The start-up road of a user who signs in: the application object started as
// the program starts it, against the local REST and IM servers seeded as
// `make run` seeds them; the welcome window, the e-mail and password typed
// into its fields, REST then IM sign-in, and the home window with the demo
// account's name and meetings. Failed sign-ins keep the welcome window.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <memory>
#include <mutex>

#include "../roadprofile.h"
#include "../shellwindows.h"
#include "../welcomeinput.h"
#include "conference/iconfdatacontainer.h"
#include "config/confconfig.h"
#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "im/imcommand.h"
#include "impeer.h"
#include "login/loginwidget.h"
#include "login/welcomecontainer.h"
#include "qml/qmlresources.h"
#include "restpeer.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "support/eventwait.h"
#include "support/privateenv.h"
#include "top/velmoraapp.h"
#include "top/vlmainwinmgr.h"
#include "top/vlqmlengine.h"
#include "waitscale.h"
#include "widgets/meessageboxcell.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vlpushbutton.h"

namespace {

const char* const kEmail = "alice@demo.velmora.test";
const char* const kPassword = "alice-demo";

std::mutex g_linesMutex;
QStringList g_lines;

void CaptureMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines << text;
    fprintf(stderr, "%s\n", qPrintable(text));
}

QString CapturedLog() {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    return g_lines.join(QLatin1Char('\n'));
}

restpeer::RestPeer* g_rest = nullptr;
ImPeer* g_im = nullptr;
quint64 g_aliceId = 0;

using roadtest::OpenLoginPage;
using testsupport::WaitUntil;

int SignInRequests() {
    int n = 0;
    for (const restpeer::RecordedRequest& r : g_rest->Requests()) n += r.path == "/api/cli/user/login" ? 1 : 0;
    return n;
}

QQuickWindow* HomeWindow() {
    VlQmlEngine* engine = VelmoraApp::qmlEngine();
    if (engine == nullptr) return nullptr;
    for (QObject* root : engine->rootObjects())
        if (root->objectName() == QLatin1String("VlMainWin")) return qobject_cast<QQuickWindow*>(root);
    return nullptr;
}

// Objects of a window's tree by objectName: QObject children and the visual
// children that repeaters and views make.
void FindAll(QObject* root, const QString& name, QList<QObject*>* out) {
    if (root == nullptr) return;
    if (root->objectName() == name) out->append(root);
    for (QObject* child : root->children()) FindAll(child, name, out);
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (child->parent() != root) FindAll(child, name, out);
}

QObject* FindOne(QQuickWindow* win, const QString& name) {
    QList<QObject*> found;
    FindAll(win->contentItem(), name, &found);
    return found.value(0);
}

void ClickItem(QQuickWindow* win, QQuickItem* item) {
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// The fields filled as a user types them; Return signs in.
void FillAndPressReturn(WelcomeContainer* welcome, const QString& email, const QString& password) {
    ASSERT_NO_FATAL_FAILURE(roadtest::FillSignInFields(welcome, email, password));
    QTest::keyClick(welcome->windowHandle(), Qt::Key_Return);
}

}  // namespace

// Each case is typed into the real fields: the server's text shows in a box,
// nothing signs in, and the welcome window stays. Without a password the
// sign-in button is off, so Return starts nothing.
TEST(SignInRoad, AFailedSignInShowsItsTextAndStaysOnTheWelcomeWindow) {
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    ASSERT_TRUE(welcome->isVisible());
    ASSERT_NO_FATAL_FAILURE(OpenLoginPage(welcome));
    struct Case {
        const char* name;
        const char* email;
        const char* password;
        const char* key;  // nullptr: no box
        const char* text;
        int requests;  // sign-in requests the REST server sees
    };
    const Case cases[] = {
        {"wrong password", kEmail, "not-alice", "VL10463", "账号或者密码错误", 1},
        {"unknown account", "nobody@demo.velmora.test", kPassword, "VL10463", "账号或者密码错误", 1},
        {"no password", kEmail, "", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_rest->ClearRequests();
        ASSERT_NO_FATAL_FAILURE(FillAndPressReturn(welcome, QString::fromUtf8(c.email), QString::fromUtf8(c.password)));
        if (c.key != nullptr) {
            ASSERT_TRUE(WaitUntil([] { return ShownBox() != nullptr; }));
            EXPECT_EQ(Tr(c.key, c.text), ShownBox()->textLabel()->text());
        } else {
            EXPECT_EQ(nullptr, ShownBox());
        }
        EXPECT_EQ(c.requests, SignInRequests());
        EXPECT_TRUE(welcome->isVisible());
        EXPECT_EQ(WelcomeContainer::LoginPage, welcome->page());
        EXPECT_FALSE(welcome->loadingWidget()->isSpinning());
        EXPECT_FALSE(VelmoraApp::isLogin());
        EXPECT_EQ(0, g_im->requestCount(ImCommand::Login));
        EXPECT_FALSE(VlMainWinMgr::getInstance()->showState());
        if (MeessageBoxCell* box = ShownBox()) {
            box->yesButton()->click();
            ASSERT_TRUE(WaitUntil([] { return ShownBox() == nullptr; }));
        }
    }
}

TEST(SignInRoad, TheDemoAccountSignsInAndReachesTheHomeWindow) {
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    ASSERT_TRUE(welcome->isVisible());
    ASSERT_NO_FATAL_FAILURE(OpenLoginPage(welcome));
    g_rest->ClearRequests();
    const QDate today = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(FillAndPressReturn(welcome, QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));

    // REST, then IM, then the home window in place of the welcome window.
    ASSERT_TRUE(WaitUntil([] { return VelmoraApp::isLogin(); })) << CapturedLog().right(2000).toStdString();
    ASSERT_TRUE(WaitUntil([] { return g_im->isSignedIn(g_aliceId); })) << "the IM server saw no sign-in of alice";
    ASSERT_TRUE(WaitUntil([] {
        QQuickWindow* home = HomeWindow();
        return home != nullptr && home->isVisible();
    }));
    ASSERT_TRUE(WaitUntil([welcome] { return !welcome->isVisible(); }));
    EXPECT_EQ(nullptr, ShownBox());
    EXPECT_EQ(1, SignInRequests());
    EXPECT_EQ(1, g_im->requestCount(ImCommand::Login));

    const LoginUser* user = LoginUserMgr::getInstance()->loginUser();
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(g_aliceId, user->userId());
    EXPECT_EQ(QStringLiteral("Alice Demo"), user->displayName());
    EXPECT_EQ(QString::fromLatin1(kEmail), user->email());

    QQuickWindow* home = HomeWindow();
    QObject* name = FindOne(home, QStringLiteral("userName"));
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(QStringLiteral("Alice Demo"), name->property("text").toString());

    // The meetings tab lists the demo meetings of alice.
    auto* tab = qobject_cast<QQuickItem*>(FindOne(home, QStringLiteral("tab_VlMainMeetingList")));
    ASSERT_NE(nullptr, tab);
    ClickItem(home, tab);
    VlMeetingListGroupModel* upcoming = VlMeetingListMgr::getInstance()->getScheduleImpl()->getScheduleGroupModel();
    ASSERT_TRUE(WaitUntil([upcoming] { return upcoming->totalItemCount() >= 5; })) << upcoming->totalItemCount();
    QStringList shown;
    ASSERT_TRUE(WaitUntil([home, &shown] {
        QList<QObject*> themes;
        FindAll(home->contentItem(), QStringLiteral("itemTheme"), &themes);
        shown.clear();
        for (QObject* t : themes)
            if (t->property("visible").toBool()) shown << t->property("text").toString();
        return shown.contains(QStringLiteral("Demo room"));
    })) << shown.join('|').toStdString();
    if (QDate::currentDate() != today) GTEST_SKIP() << "the day turned while the lists loaded";
    const QStringList demo{QStringLiteral("Demo room"), QStringLiteral("Team stand-up"),
                           QStringLiteral("Design review"), QStringLiteral("Late call"),
                           QStringLiteral("Annual planning")};
    QStringList listed;
    for (int row = 0; row < upcoming->rowCount(); ++row) {
        const auto* items = qobject_cast<MeetingListModel*>(
            upcoming->data(upcoming->index(row), VlMeetingListGroupModel::ItemModelRole).value<QObject*>());
        for (int i = 0; items != nullptr && i < items->rowCount(); ++i)
            listed << items->data(items->index(i), MeetingListModel::ThemeRole).toString();
    }
    EXPECT_EQ(demo, listed);
    for (const QString& theme : shown) EXPECT_TRUE(demo.contains(theme)) << theme.toStdString();

    // Not asked to remember it: the record keeps the password for this run's
    // conference log-in, but no file of the user's holds it or its digest.
    LoginParam login;
    VelmoraApp::dataContainer()->GetConfig()->ReadLoginParam(login);
    EXPECT_EQ(0u, login.SavePwd);
    EXPECT_EQ(kPassword, login.UserPwd);
    const QByteArray clear(kPassword);
    const QByteArray digest = QCryptographicHash::hash(clear, QCryptographicHash::Md5).toHex();
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        QFile stored(files.next());
        if (!stored.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = stored.readAll().toLower();
        ++scanned;
        EXPECT_FALSE(bytes.contains(clear) || bytes.contains(digest)) << stored.fileName().toStdString();
    }
    EXPECT_GT(scanned, 0) << "the settings were written under " << QDir::homePath().toStdString();
    // Neither the password nor a digest of it is ever logged.
    const QString log = CapturedLog();
    for (const QString& secret :
         {QString::fromLatin1(clear),
          QString::fromLatin1(QCryptographicHash::hash(clear, QCryptographicHash::Md5).toHex())}) {
        EXPECT_FALSE(log.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
    }
}

int main(int argc, char** argv) {
    if (!UseScratchHome()) return 2;

    // The local servers with the shared demo configuration, as `make run`
    // starts them: REST over TLS with the first account's meetings.
    roadtest::DemoConfig demo;
    if (!roadtest::ReadDemoConfig(demo)) return 2;
    const conferencepeer::ConferencePeerConfig& config = demo.conference;
    std::string error;
    g_aliceId = config.accounts.front().id;
    auto rest = std::make_unique<restpeer::RestPeer>(config, demo.rest);
    rest->SetSeededMeetings(
        restpeer::DemoSeedMeetings(config.accounts.front().id, config.accounts.front().displayName));
    if (!rest->Start(&error)) {
        fprintf(stderr, "REST server: %s\n", error.c_str());
        return 2;
    }
    g_rest = rest.get();

    qInstallMessageHandler(&CaptureMessages);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = 1;
    {
        // As the program's main starts it.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        initQmlResources();
        VelmoraApp app(argc, argv);

        // The IM server over TLS with the build's test key, on this thread.
        std::unique_ptr<ImPeer> im = roadtest::StartTlsImPeer(demo.text);
        if (!im) return 2;
        g_im = im.get();

        // The profile `make run` writes, through the program's own settings.
        if (!roadtest::WriteLocalProfile(*rest, *im)) return 2;

        if (!app.init()) return 3;
        if (!WaitUntil([] {
                WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
                return welcome != nullptr && welcome->isVisible();
            })) {
            fprintf(stderr, "the welcome window never came\n");
            return 4;
        }
        rc = RUN_ALL_TESTS();
        g_im = nullptr;
        im.reset();
    }
    g_rest = nullptr;
    rest.reset();
    return rc;
}
