// What the client looks like: the application object started as the program
// starts it, against the local conference, REST and IM servers of `make run`
// and the scripted participant, shows its windows one after the other: the
// welcome window with its sign-in and join pages, the home window with each
// tab, and the meeting window with its toolbar, video area and attendee list.
// Each window is checked as a user would first see it:
// - it does not paint as one flat colour;
// - every visible button shows a picture or a text;
// - no text is cut at the window's default size (but where the window elides
//   on purpose);
// - every picture it asks for is found;
// and its picture is saved under the build tree (looks/scale<N>/), so that a
// person can look at it. The binary runs at scale 1 (offscreen) and 2
// (QT_SCALE_FACTOR, on an X server with a screen large enough for it).
// On the way the meeting shares its screen with annotation and its
// whiteboard, and the settings window shows each page; every Qt message of
// a connection or QML property made by name that found nothing ("No such
// signal" and its kin) fails the last case: such a line means a feature
// that silently does not work.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QUdpSocket>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "../roadprofile.h"
#include "../shellwindows.h"
#include "../welcomeinput.h"
#include "attendees/presentlistui.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "conferencepeer.h"
#include "devices/vlbrambledevicewinmgr.h"
#include "entry/weburlmeet.h"
#include "impeer.h"
#include "login/welcomecontainer.h"
#include "mediapeer.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingprocess.h"
#include "meeting/meetingui.h"
#include "nexel32/host.h"
#include "panels/floatingwindow.h"
#include "panels/sharechooseui.h"
#include "qml/qmlresources.h"
#include "restpeer.h"
#include "settings/systemnavigationmodel.h"
#include "settings/vlsystemsettingmgr.h"
#include "shell/meetingscreens.h"
#include "sketchpad/iwsketchpad.h"
#include "support/eventwait.h"
#include "support/privateenv.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "top/velmoraapp.h"
#include "top/vlqmlengine.h"
#include "velmora_test_paths.h"
#include "video/cmultivideoui.h"
#include "waitscale.h"
#include "whiteboardpeer.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

constexpr int kWaitMs = 20000 * testsupport::kWaitScale;

const char* const kHostEmail = "alice@demo.velmora.test";
const char* const kHostPassword = "alice-demo";

conferencepeer::ConferencePeer* g_conference = nullptr;

using roadtest::ClickWidget;
using testsupport::WaitUntil;

// Qt's words for a connection or a QML binding made by name that found
// nothing to connect to (AttendeeServices says "No such signal" too; the last
// is a QML Connections handler written as a function).
const char* const kMissedByName[] = {"No matching signal", "No such signal", "No such slot",
                                     "Cannot assign to non-existent property",
                                     "no signal of the target matches the name"};

QMutex g_missesMutex;
QStringList g_misses;
QtMessageHandler g_previousHandler = nullptr;

// Qt's own tray icon asks the platform by name for the X11 tray's signal,
// which the offscreen platform does not have.
const char* const kQtOffscreenTray = "QPlatformNativeInterface::systemTrayWindowChanged(QScreen*)";

// Keeps the lines that tell of a miss and passes every line on.
void RecordMisses(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool offscreenTray =
        QGuiApplication::platformName() == QLatin1String("offscreen") && text.contains(QLatin1String(kQtOffscreenTray));
    for (const char* words : kMissedByName)
        if (!offscreenTray && text.contains(QLatin1String(words))) {
            QMutexLocker lock(&g_missesMutex);
            g_misses << text;
            break;
        }
    if (g_previousHandler) g_previousHandler(type, context, text);
}

QString OutDir() {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    const QString dir = QStringLiteral(LOOKS_OUT_DIR "/scale") + (scale.isEmpty() ? QStringLiteral("1") : scale);
    QDir().mkpath(dir);
    return dir;
}

void Save(const QImage& image, const QString& name) {
    EXPECT_TRUE(image.save(OutDir() + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

int DistinctColours(const QImage& image, int cap = 64) {
    QSet<QRgb> seen;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            seen.insert(rgb.pixel(x, y));
            if (seen.size() >= cap) return cap;
        }
    return seen.size();
}

// The spread of grey levels inside a region: a picture or a text stands out
// of its background; a bare button face is one flat or softly shaded colour
// (a spread of about 10).
int Contrast(const QImage& image) {
    int lo = 255;
    int hi = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const int g = qGray(rgb.pixel(x, y));
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    return hi - lo;
}

// A text fits its widget when its width in the widget's font does.
bool Fits(const QFont& font, const QString& text, int width) {
    const QFontMetrics metrics(font);
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (metrics.horizontalAdvance(line) > width) return false;
    return true;
}

// The checks every widget window passes; `elided` names the labels that the
// window elides on purpose.
void CheckWidgetWindow(QWidget* window, const QString& name, const QSet<QString>& elided = {}) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(window->isVisible());
    const QImage shown = window->grab().toImage();
    Save(shown, name);
    EXPECT_GT(DistinctColours(shown), 8) << "the window paints as one flat colour";
    const qreal dpr = shown.devicePixelRatio();

    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->width() < 4 || button->height() < 4) continue;
        SCOPED_TRACE(button->objectName().toStdString());
        if (!button->text().isEmpty()) {
            EXPECT_TRUE(Fits(button->font(), button->text(), button->width())) << button->text().toStdString();
            continue;
        }
        if (!button->icon().isNull()) continue;
        // No text and no icon: the style sheet's picture must show inside it.
        const QRect inner =
            QRect(button->mapTo(window, QPoint(0, 0)), button->size())
                .adjusted(button->width() / 5, button->height() / 5, -button->width() / 5, -button->height() / 5);
        const QRect pixels(inner.topLeft() * dpr, inner.size() * dpr);
        EXPECT_GE(Contrast(shown.copy(pixels)), 40) << "a button without picture or text";
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() ||
            label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()) ||
            elided.contains(label->objectName()))
            continue;
        EXPECT_TRUE(Fits(label->font(), label->text(), label->contentsRect().width()))
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
}

// ---- the home window (QML) ----

QQuickWindow* HomeWindow() {
    VlQmlEngine* engine = VelmoraApp::qmlEngine();
    if (engine == nullptr) return nullptr;
    for (QObject* root : engine->rootObjects())
        if (root->objectName() == QLatin1String("VlMainWin")) return qobject_cast<QQuickWindow*>(root);
    return nullptr;
}

void VisibleItems(QQuickItem* item, QList<QQuickItem*>* out) {
    if (item == nullptr || !item->isVisible()) return;
    out->append(item);
    for (QQuickItem* child : item->childItems()) VisibleItems(child, out);
}

QQuickItem* FindItem(QQuickWindow* win, const QString& name) {
    QList<QQuickItem*> items;
    VisibleItems(win->contentItem(), &items);
    for (QQuickItem* item : items)
        if (item->objectName() == name) return item;
    return nullptr;
}

// Waits for a painted frame (a window paints at its next turn), one other
// than `before` when that is given.
QImage Grab(QQuickWindow* window, const QImage& before = QImage()) {
    QImage shown;
    WaitUntil([&] {
        shown = window->grabWindow();
        // Offscreen the scene graph draws in software into the window's
        // backing store, which only the screen reads back.
        if (shown.isNull()) shown = window->screen()->grabWindow(window->winId()).toImage();
        return !shown.isNull() && DistinctColours(shown) > 8 && shown != before;
    });
    return shown;
}

QImage CheckQuickWindow(QQuickWindow* window, const QString& name, const QSet<QString>& elided = {},
                        const QImage& before = QImage()) {
    SCOPED_TRACE(name.toStdString());
    const QImage shown = Grab(window, before);
    EXPECT_NE(before, shown) << "the window did not change";
    Save(shown, name);
    EXPECT_GT(DistinctColours(shown), 8) << "the window paints as one flat colour";
    QList<QQuickItem*> items;
    VisibleItems(window->contentItem(), &items);
    for (QQuickItem* item : items) {
        const QString cls = QString::fromLatin1(item->metaObject()->className());
        if (cls.startsWith(QLatin1String("QQuickImage"))) {
            const QUrl source = item->property("source").toUrl();
            // 1 is Image.Ready: every picture asked for is found.
            if (!source.isEmpty()) {
                EXPECT_EQ(1, item->property("status").toInt()) << source.toString().toStdString();
            }
        } else if (cls.startsWith(QLatin1String("QQuickText")) && item->property("truncated").toBool() &&
                   !elided.contains(item->objectName())) {
            ADD_FAILURE() << "cut text: " << item->property("text").toString().toStdString();
        }
    }
    return shown;
}

MeetingUI* MeetingWindow() {
    CMeetingManager* manager = VelmoraApp::meetingProcess()->getMeetingManager();
    return manager ? manager->getMeetingUi() : nullptr;
}

}  // namespace

TEST(Looks, WelcomeSignInAndJoinPages) {
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    ASSERT_NE(nullptr, welcome);
    ASSERT_TRUE(WaitUntil([welcome] { return welcome->isVisible(); }));
    ASSERT_EQ(WelcomeContainer::WelcomePage, welcome->page());
    CheckWidgetWindow(welcome, QStringLiteral("welcome"));

    ASSERT_NO_FATAL_FAILURE(roadtest::OpenLoginPage(welcome));
    CheckWidgetWindow(welcome, QStringLiteral("signin"));
    auto* back = welcome->findChild<QWidget*>(QStringLiteral("back_btn"));
    ASSERT_NE(nullptr, back);
    ClickWidget(back);
    ASSERT_EQ(WelcomeContainer::WelcomePage, welcome->page());

    auto* join = welcome->findChild<QPushButton*>(QStringLiteral("joinMeetingBtn"));
    ASSERT_NE(nullptr, join);
    ClickWidget(join);
    ASSERT_EQ(WelcomeContainer::JoinMeetingPage, welcome->page());
    CheckWidgetWindow(welcome, QStringLiteral("join"));
    ClickWidget(back);
    ASSERT_EQ(WelcomeContainer::WelcomePage, welcome->page());
}

TEST(Looks, HomeWindowEachTab) {
    WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
    ASSERT_NO_FATAL_FAILURE(roadtest::OpenLoginPage(welcome));
    ASSERT_NO_FATAL_FAILURE(
        roadtest::FillSignInFields(welcome, QString::fromLatin1(kHostEmail), QString::fromLatin1(kHostPassword)));
    QTest::keyClick(welcome->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([] { return VelmoraApp::isLogin(); }));
    ASSERT_TRUE(WaitUntil([] {
        QQuickWindow* home = HomeWindow();
        return home != nullptr && home->isVisible() && home->isExposed();
    }));
    QQuickWindow* home = HomeWindow();
    const QStringList tabs{QStringLiteral("VlMainHome"), QStringLiteral("VlMainMeetingList"),
                           QStringLiteral("VlMainChats"), QStringLiteral("VlMainContacts")};
    QImage previous;
    for (const QString& tab : tabs) {
        QQuickItem* button = FindItem(home, QStringLiteral("tab_") + tab);
        ASSERT_NE(nullptr, button) << tab.toStdString();
        const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(home, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        ASSERT_TRUE(WaitUntil([button] { return button->property("selected").toBool(); })) << tab.toStdString();
        // The pointer moves off the bar, so that no tool tip covers the page.
        QTest::mouseMove(home, QPoint(home->width() / 2, 2));
        // The tab shows its picture and its name.
        QQuickItem* icon = nullptr;
        for (QQuickItem* child : button->childItems())
            if (child->objectName() == QLatin1String("tabIcon")) icon = child;
        ASSERT_NE(nullptr, icon);
        EXPECT_TRUE(icon->property("source").toString().endsWith(QLatin1String("Selected.png")));
        // The user's name is elided when it is long, as are a chat row's
        // name and last message (the demo chats have long ones).
        // Each tab changes what the window shows.
        previous = CheckQuickWindow(
            home, QStringLiteral("home_") + tab,
            {QStringLiteral("userName"), QStringLiteral("nameText"), QStringLiteral("lastMsgText")}, previous);
    }
}

// "My devices" of the signed-in user, as the home window's device button
// opens it.
TEST(Looks, MyDevicesWindow) {
    ASSERT_TRUE(VelmoraApp::isLogin());
    VlBrambleDeviceWinMgr* mgr = VlBrambleDeviceWinMgr::getInstance();
    ASSERT_NE(nullptr, mgr);
    mgr->show();
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = nullptr;
        for (QObject* root : VelmoraApp::qmlEngine()->rootObjects())
            if (root->objectName() == QLatin1String("VlBrambleDeviceWin")) window = qobject_cast<QQuickWindow*>(root);
        return window != nullptr && window->isVisible() && window->isExposed() && mgr->showState();
    }));
    // Once the first refresh has ended: the list, or the no-devices text.
    ASSERT_TRUE(WaitUntil([&] {
        QQuickItem* overlay = FindItem(window, QStringLiteral("busyOverlay"));
        return overlay == nullptr;
    }));
    CheckQuickWindow(window, QStringLiteral("mydevices"));
    mgr->close();
    ASSERT_TRUE(WaitUntil([mgr] { return !mgr->showState(); }));
}

TEST(Looks, MeetingWindowToolbarVideoAreaAndAttendees) {
    IConfDataContainer* container = VelmoraApp::dataContainer();
    ASSERT_TRUE(VelmoraApp::isLogin());
    WebUrlMeet* links = VelmoraApp::webUrlMeet();
    ASSERT_NE(nullptr, links);
    ASSERT_TRUE(links->listenerStarted());
    const QByteArray link =
        "velmora://" + (QByteArray("cmd=2;account=") + kHostEmail + ";accountPwd=" + kHostPassword).toBase64();
    QUdpSocket launcher;
    ASSERT_EQ(link.size(), launcher.writeDatagram(link, QHostAddress::LocalHost, links->port()));
    ASSERT_TRUE(WaitUntil([container] {
        MeetingUI* ui = MeetingWindow();
        return container->IsInMeeting() && ui != nullptr && ui->isVisible() && ui->windowHandle() &&
               ui->windowHandle()->isExposed();
    })) << "the meeting window never came up";
    QPointer<MeetingUI> ui = MeetingWindow();
    IUserManager* users = container->GetUserManager();
    ASSERT_TRUE(WaitUntil([users] { return users->GetOnlineUserCount() == 2; }));
    CMultiVideoUI* video = VelmoraApp::meetingManager()->getMainVideoUi();
    ASSERT_NE(nullptr, video);
    ASSERT_TRUE(WaitUntil([video] { return video->tileCount() > 0; })) << "no tile for the participant's camera";

    // The meeting title and the meeting number are elided by the window.
    CheckWidgetWindow(ui, QStringLiteral("meeting"), {QStringLiteral("title"), QStringLiteral("logoLabel")});

    // The toolbar's camera and microphone buttons change picture with their state.
    auto* camera = ui->findChild<VLPushButton*>(QStringLiteral("cameraBtn"));
    auto* audio = ui->findChild<VLPushButton*>(QStringLiteral("audioBtn"));
    ASSERT_NE(nullptr, camera);
    ASSERT_NE(nullptr, audio);
    // Camera: 0 off, 2 on. Microphone: closed, asked for, open, and the
    // same three through a bound telephone.
    const struct {
        VLPushButton* button;
        std::vector<int> states;
    } looks[] = {{camera, {0, 2}}, {audio, {0, 1, 2, 3, 4, 5}}};
    for (const auto& look : looks) {
        VLPushButton* button = look.button;
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(button->isEnabled());
        const int was = button->qssState();
        std::vector<QImage> seen;
        for (int state : look.states) {
            button->setQssState(state, true);
            const QImage picture = button->grab().toImage();
            Save(picture, button->objectName() + QString::number(state));
            for (const QImage& other : seen) EXPECT_NE(other, picture) << "state " << state;
            seen.push_back(picture);
        }
        button->setQssState(was, true);
    }

    // The video area with the participant's camera.
    const QImage area = video->grab().toImage();
    Save(area, QStringLiteral("meeting_video"));
    EXPECT_GT(DistinctColours(area), 8);

    // The attendee list.
    PresentListUI* attendees = VelmoraApp::meetingProcess()->getMeetingManager()->getPresentListUi();
    ASSERT_NE(nullptr, attendees);
    attendees->show();
    ASSERT_TRUE(WaitUntil([attendees] { return attendees->isVisible(); }));
    CheckWidgetWindow(attendees, QStringLiteral("attendees"));
    attendees->hide();

    // The host shares its screen and annotates it, then shares the whiteboard
    // (one screen, as the sharing tests have it, whatever the display is).
    CMeetingManager* manager = VelmoraApp::meetingProcess()->getMeetingManager();
    MeetingToolbar* toolbar = manager->getMeetingToolbar();
    ASSERT_NE(nullptr, toolbar);
    ASSERT_TRUE(WaitUntil([toolbar] { return !toolbar->shareBtn()->isHidden(); })) << "the host may not share";
    MeetingScreens::setScreensOverride({QRect(0, 0, 1280, 720)}, 0);
    FloatingWindow* bar = manager->getFloatingWindow();
    MarkToolBar* marks = manager->getMarkToolBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_NE(nullptr, marks);
    manager->getShareChooseUi()->shareScreenBtnClicked();
    ASSERT_TRUE(WaitUntil([manager, bar] { return manager->getShareMode() == 2 && bar->isVisible(); }))
        << "the screen share did not start";
    // What the mark button runs, without its guard against a double click
    // (which counts time since the bar's last click).
    ASSERT_TRUE(bar->markBtn()->isVisible() && bar->markBtn()->isEnabled());
    bar->switchMark();
    ASSERT_TRUE(WaitUntil([bar] { return bar->isMarking(); })) << "the annotation did not start";
    // The annotation tools come up over the screen where the screen-paint
    // component runs.
    if (VelmoraApp::dataContainer()->GetScreenPaint() != nullptr) {
        EXPECT_TRUE(marks->isVisible());
    }
    auto* pen = marks->findChild<QPushButton*>(QStringLiteral("penBtn"));
    ASSERT_NE(nullptr, pen);
    pen->click();
    bar->switchMark();
    ASSERT_TRUE(WaitUntil([bar] { return !bar->isMarking(); }));
    bar->stopShareBtn()->click();
    ASSERT_TRUE(WaitUntil([manager, ui] { return manager->getShareMode() == 0 && ui->isVisible(); }))
        << "the screen share did not end";
    // The whiteboard, once its server has let the client in, shared with the
    // annotation tools over it.
    IWSketchpad* board = container->GetWhiteBoard();
    ASSERT_NE(nullptr, board);
    ASSERT_TRUE(WaitUntil([board] { return board->GetState() == WB_STATE_LOGGED_IN; }));
    manager->getShareChooseUi()->shareWBbtnClicked();
    ASSERT_TRUE(WaitUntil([manager, marks] { return manager->getShareMode() == 1 && marks->isVisible(); }))
        << "the whiteboard share did not start";
    pen->click();
    bar->stopShareBtn()->click();
    ASSERT_TRUE(WaitUntil([manager, ui] { return manager->getShareMode() == 0 && ui->isVisible(); }))
        << "the whiteboard share did not end";
    MeetingScreens::setScreensOverride({}, 0);

    // End for everyone, as the host does.
    auto* end = ui->findChild<QPushButton*>(QStringLiteral("shutdownBtn"));
    ASSERT_NE(nullptr, end);
    ClickWidget(end);
    ASSERT_TRUE(WaitUntil([] { return ShownBox() != nullptr; }));
    ClickWidget(ShownBox()->yesButton());
    ASSERT_TRUE(WaitUntil([&] { return ui.isNull() && !container->IsInMeeting(); })) << "the meeting did not end";
}

// The settings window with each of its pages, as the tray's Settings opens it.
TEST(Looks, SettingsWindowEachPage) {
    VlSystemSettingMgr* mgr = VlSystemSettingMgr::getInstance();
    ASSERT_NE(nullptr, mgr);
    mgr->show();
    QQuickWindow* window = nullptr;
    QObject* content = nullptr;
    const auto stack = [&content] { return content->property("stack").value<QObject*>(); };
    const auto page = [&stack] {
        QObject* pages = stack();
        return pages ? pages->property("currentItem").value<QObject*>() : nullptr;
    };
    ASSERT_TRUE(WaitUntil([&] {
        window = nullptr;
        for (QObject* root : VelmoraApp::qmlEngine()->rootObjects())
            if (root->objectName() == QLatin1String("VlSystemSettingWin")) window = qobject_cast<QQuickWindow*>(root);
        content = window ? FindItem(window, QStringLiteral("systemSettingContainer")) : nullptr;
        return content != nullptr && window->isExposed() && mgr->showState() && page() != nullptr &&
               !stack()->property("busy").toBool();
    })) << "the settings window did not come up";
    SystemNavigationModel* rows = nullptr;
    QObject* impl = content->property("impl").value<QObject*>();
    ASSERT_NE(nullptr, impl);
    QMetaObject::invokeMethod(impl, "getModel", Q_RETURN_ARG(SystemNavigationModel*, rows));
    ASSERT_NE(nullptr, rows);
    ASSERT_GT(rows->count(), 1);
    for (int i = 0; i < rows->count(); ++i) {
        const QString key = rows->getPageKey(i);
        SCOPED_TRACE(key.toStdString());
        QVariant ok;
        QMetaObject::invokeMethod(content, "switchToRow", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, i));
        ASSERT_TRUE(WaitUntil([&] {
            QObject* shown = page();
            return shown && shown->property("pageKey").toString() == key && !stack()->property("busy").toBool() &&
                   shown->property("loaded").toBool();
        }));
    }
    mgr->close();
    ASSERT_TRUE(WaitUntil([mgr] { return !mgr->showState(); }));
}

// Runs last: every window above has been built and shown.
TEST(Looks, NothingConnectedByNameMissed) {
    QMutexLocker lock(&g_missesMutex);
    EXPECT_TRUE(g_misses.isEmpty()) << g_misses.join(QLatin1Char('\n')).toStdString();
}

int main(int argc, char** argv) {
    g_previousHandler = qInstallMessageHandler(&RecordMisses);
    if (!UseScratchHome()) return 2;
    const QByteArray scratch = qgetenv("VELMORA_TEST_HOME");

    roadtest::DemoConfig demo;
    if (!roadtest::ReadDemoConfig(demo)) return 2;
    const conferencepeer::ConferencePeerConfig& config = demo.conference;
    std::string error;
    const int demoNumber = config.rooms.front().number;

    nexel32::HostOptions hostOptions;
    hostOptions.pluginFolders = {testpaths::BinDir()};
    IComponentFactory* host = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &host))) return 2;
    auto media = std::make_unique<mediapeer::MediaPeer>();
    if (!media->Start(0)) return 2;
    auto conference = std::make_unique<conferencepeer::ConferencePeer>(host, config);
    conferencepeer::Options serverOptions;
    serverOptions.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(media->Port());
    auto whiteboard = std::make_unique<whiteboardpeer::WhiteboardPeer>(host, config);
    if (!whiteboard->Start(whiteboardpeer::Options())) return 2;
    serverOptions.whiteboardAddr = whiteboard->AddrLink();
    if (!conference->Start(serverOptions)) return 2;
    g_conference = conference.get();
    auto rest = std::make_unique<restpeer::RestPeer>(config, demo.rest);
    if (!rest->Start(&error)) {
        fprintf(stderr, "REST server: %s\n", error.c_str());
        return 2;
    }

    ::testing::InitGoogleTest(&argc, argv);
    int rc = 1;
    {
        // As the program's main starts it, without a launch link.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        initQmlResources();
        int appArgc = 1;
        VelmoraApp app(appArgc, argv);

        std::unique_ptr<ImPeer> im = roadtest::StartTlsImPeer(demo.text);
        if (!im) return 2;

        // The scripted participant, with its camera, in the demo meeting.
        QProcess participant;
        if (!roadtest::StartParticipant(participant, QString::fromLocal8Bit(scratch) + "/participant",
                                        conference->Port(), demoNumber, kWaitMs))
            return 2;

        if (!roadtest::WriteLocalProfile(*rest, *im, conference->Port())) return 2;
        if (!app.init()) return 3;
        rc = RUN_ALL_TESTS();

        if (participant.state() != QProcess::NotRunning) {
            participant.terminate();
            participant.waitForFinished(kWaitMs);
        }
        im.reset();
    }
    g_conference = nullptr;
    rest.reset();
    conference->Stop();
    conference.reset();
    whiteboard->Stop();
    whiteboard.reset();
    media->Stop();
    media.reset();
    host->Release();
    return rc;
}
