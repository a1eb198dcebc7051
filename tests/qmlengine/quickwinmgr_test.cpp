// The window-manager contract: the first show opens, a second activates, a
// close from the window's own title bar lets the next show open it again,
// and a show before the engine exists does not keep the window from loading.
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include "../support/eventwait.h"
#include "home/vlaudiotestmgr.h"
#include "im/vlmeetingstatus.h"
#include "qmlfixture.h"
#include "settings/vlsystemsettingmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlscreen.h"
#include "top/vlaboutwinmgr.h"

namespace {

class CountingWinMgr : public VlQuickWinMgr {
public:
    void createWindow() override { ++loads; }
    int loads = 0;
};

using Emitter = void (VlQuickWinMgr::*)();
using Signal = void (VlQuickWinMgr::*)();

TEST(VlQuickWinMgrTest, ShowTwiceWithoutAnswerOpensThenActivates) {
    CountingWinMgr mgr;
    QSignalSpy shown(&mgr, &VlQuickWinMgr::signalShow);
    QSignalSpy activated(&mgr, &VlQuickWinMgr::signalActive);
    mgr.show();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_TRUE(mgr.showState());
    mgr.show();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(activated.count(), 1);
}

TEST(VlQuickWinMgrTest, AShowBeforeTheEngineLoadsOnTheFirstShowAfter) {
    CountingWinMgr mgr;
    QSignalSpy shown(&mgr, &VlQuickWinMgr::signalShow);
    mgr.show();  // no engine yet
    EXPECT_EQ(mgr.loads, 0);
    EXPECT_FALSE(mgr.isCreated());

    VlQmlEngine engine;
    mgr.show();
    EXPECT_EQ(mgr.loads, 1);
    EXPECT_TRUE(mgr.isCreated());
    // The new document must open, not merely activate.
    EXPECT_EQ(shown.count(), 2);
    mgr.setShowState(false);
    mgr.show();
    EXPECT_EQ(mgr.loads, 1);
}

TEST(VlQuickWinMgrTest, EachRequestReachesTheDocumentAsItsSignal) {
    struct Case {
        const char* name;
        Emitter request;
        Signal signal;
    };
    const Case cases[] = {
        {"close", &VlQuickWinMgr::close, &VlQuickWinMgr::signalClose},
        {"immediateClose", &VlQuickWinMgr::immediateClose, &VlQuickWinMgr::signalImmediateClose},
        {"minimize", &VlQuickWinMgr::minimize, &VlQuickWinMgr::signalMinimize},
        {"normal", &VlQuickWinMgr::normal, &VlQuickWinMgr::signalNormal},
        {"disVisible", &VlQuickWinMgr::disVisible, &VlQuickWinMgr::signalDisVisible},
        {"visible", &VlQuickWinMgr::visible, &VlQuickWinMgr::signalVisible},
        {"destroyWin", &VlQuickWinMgr::destroyWin, &VlQuickWinMgr::signalDestroy},
    };
    for (const Case& c : cases) {
        CountingWinMgr mgr;
        QSignalSpy spy(&mgr, c.signal);
        (mgr.*c.request)();
        EXPECT_EQ(spy.count(), 1) << c.name;
        EXPECT_FALSE(mgr.showState()) << c.name;
    }
}

class QuickWindowTest : public QmlSingletonsTest {};

// The audio test: the window whose item tree holds the meeting audio content.
QQuickWindow* AudioTestWindow() {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(w);
        QList<QQuickItem*> todo;
        if (quick) todo << quick->contentItem();
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName() == QLatin1String("MeetingAudioContainer")) return quick;
            todo << item->childItems();
        }
    }
    return nullptr;
}

TEST_F(QuickWindowTest, ClosedFromItsTitleBarTheWindowOpensAgainOnTheNextShow) {
    VlQmlEngine* engine = makeEngine();
    VlAboutWinMgr* mgr = VlAboutWinMgr::getInstance();
    QSignalSpy shown(mgr, &VlQuickWinMgr::signalShow);
    mgr->show();
    QQuickWindow* about = window("VlAboutWin");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(mgr->showState());
    const int roots = engine->rootObjects().size();

    // The title bar's close button calls the window's preClose.
    ASSERT_TRUE(QMetaObject::invokeMethod(about, "preClose"));
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(mgr->showState());

    mgr->show();
    EXPECT_EQ(shown.count(), 2);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(mgr->showState());
    EXPECT_EQ(engine->rootObjects().size(), roots);
}

// The audio test opens from its own document, titled "Audio" with a close
// button only, 491 x 512 inside its shadow and above the meeting; it is seen
// centred on the primary screen wherever the meeting window placed it first.
TEST_F(QuickWindowTest, TheAudioTestWindowOpensCentredUnderItsTitle) {
    makeEngine();
    VlAudioTestMgr* mgr = VlAudioTestMgr::getInstance();
    ASSERT_NE(mgr, nullptr);
    VlScreen* screen = VlScreen::getInstance();
    ASSERT_NE(screen, nullptr);
    mgr->setNX(screen->priX() + 3);
    mgr->setNY(screen->priY() + 5);
    mgr->show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mgr->showState(); }));
    QQuickWindow* win = AudioTestWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(qmlContext(win)->baseUrl(),
              QUrl(QStringLiteral("qrc:/VlQml/VlQml/OngoingMeeting/OngoingMeeting/AudioTestWin.qml")));
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->title(), CVLLanguageManager::getInstance()->text(QStringLiteral("VL10508"), QStringLiteral("音频")));
    const int shadow = 6;
    EXPECT_EQ(win->size(), QSize(491 + 2 * shadow, 512 + 2 * shadow));
    const QRect primary(screen->priX(), screen->priY(), screen->priW(), screen->priH());
    EXPECT_EQ(win->geometry().center(), primary.center()) << "at " << win->x() << "," << win->y();
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint})
        EXPECT_TRUE(win->flags().testFlag(flag)) << flag;
    // Left to the window manager, which makes it active so that keys reach it.
    EXPECT_FALSE(win->flags().testFlag(Qt::X11BypassWindowManagerHint));
    const auto shown = [&](const char* name) {
        auto* item = qobject_cast<QQuickItem*>(find(win, QString::fromLatin1(name)));
        return item != nullptr && item->isVisible();
    };
    EXPECT_TRUE(shown("closeButton"));
    EXPECT_FALSE(shown("minButton"));
    EXPECT_FALSE(shown("maxButton"));
    // Its close button closes it as the user's click does.
    auto* close = find(win, QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(close, "clicked"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !mgr->showState(); }));
    EXPECT_FALSE(win->isVisible());
}

// The audio test that every join opens shows its content, the call-in and
// audio test tabs, and is no placeholder.
TEST_F(QuickWindowTest, TheAudioTestWindowShowsItsContent) {
    makeEngine();
    VlAudioTestMgr* mgr = VlAudioTestMgr::getInstance();
    ASSERT_NE(mgr, nullptr);
    QSignalSpy shown(mgr, &VlQuickWinMgr::signalShow);
    mgr->show();
    EXPECT_TRUE(mgr->isCreated());
    EXPECT_FALSE(mgr->isPlaceholder());
    EXPECT_EQ(shown.count(), 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mgr->showState(); }));
    // The content is an item of the window's item tree.
    QQuickWindow* win = AudioTestWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    QQuickItem* content = nullptr;
    QQuickItem* tabs = nullptr;
    {
        QList<QQuickItem*> todo{win->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName() == QLatin1String("MeetingAudioContainer")) content = item;
            if (item->objectName() == QLatin1String("meetingAudioTabBar")) tabs = item;
            todo << item->childItems();
        }
    }
    ASSERT_NE(content, nullptr);
    ASSERT_NE(tabs, nullptr);
    const QString phone = QStringLiteral("qrc:/VlQml/VlQml/Setting/Setting/PhoneCallContent");
    EXPECT_EQ(content->property("currentKey").toString(), phone);
    // The audio test tab, then a terminal bound: the call-in page, no tabs;
    // unbound: the tabs again, the call-in page kept.
    QMetaObject::invokeMethod(content, "showTab", Q_ARG(QVariant, QStringLiteral("test")));
    EXPECT_EQ(content->property("currentKey").toString(),
              QStringLiteral("qrc:/VlQml/VlQml/Setting/Setting/Page_AudioSetting"));
    VlMeetingStatus::getInstance()->setIsBindTerminal(true);
    EXPECT_EQ(content->property("currentKey").toString(), phone);
    EXPECT_FALSE(tabs->isVisible());
    VlMeetingStatus::getInstance()->setIsBindTerminal(false);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(content->property("currentKey").toString(), phone);
    mgr->close();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !mgr->showState(); }));
    // A window with content is not one.
    for (VlQuickWinMgr* mgr : {static_cast<VlQuickWinMgr*>(VlAboutWinMgr::getInstance()),
                               static_cast<VlQuickWinMgr*>(VlSystemSettingMgr::getInstance())}) {
        mgr->show();
        EXPECT_FALSE(mgr->isPlaceholder());
        EXPECT_TRUE(mgr->showState());
    }
}

}  // namespace
