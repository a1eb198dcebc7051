// The poll tip and the polls window as real X windows (run under xvfb-run):
// they take the keyboard, Return on the tip opens its poll and letters typed
// into the launch form reach the topic. Skipped offscreen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "im/vlmeetingstatus.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollslaunchmodel.h"
#include "panels/qml/pollstipswinmgr.h"
#include "panels/qml/pollswinmgr.h"
#include "qml/qmlresources.h"
#include "top/vlqmlengine.h"

namespace {

// The tests load the real QML and send key events to its windows, so focus, activation and key
// handling take part, not only the managers. A manager shows its window, the fixture finds it by
// object name and activates it, keys are sent, and the outcome is read from the singletons. On a
// platform other than xcb SetUp skips before it creates anything, and TearDown knows this by the
// empty engine pointer.
bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QObject* Find(QObject* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name) return root;
    for (QObject* child : root->children())
        if (QObject* hit = Find(child, name)) return hit;
    // An item can have a visual parent that is not its QObject parent, so the child items are
    // searched as well as the children; the first match in depth-first order wins.
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (QObject* hit = Find(child, name)) return hit;
    // A window is not an item itself, so its visual tree is entered through the content item.
    if (auto* win = qobject_cast<QQuickWindow*>(root)) return Find(win->contentItem(), name);
    return nullptr;
}

class PollsRealWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onX()) GTEST_SKIP() << "needs an X display (xvfb-run)";
        initQmlResources();  // registers once per process
        // The singletons are created before the engine loads QML that uses them, and they are
        // destroyed after the engine for the same reason.
        createQmlSingletons();
        engine = std::make_unique<VlQmlEngine>();
        engine->setup();
    }
    void TearDown() override {
        if (!engine) return;
        engine.reset();
        destroyQmlSingletons();
    }
    QQuickWindow* Window(const char* name) const {
        for (QObject* root : engine->rootObjects())
            if (root->objectName() == QLatin1String(name)) return qobject_cast<QQuickWindow*>(root);
        return nullptr;
    }
    static bool Activate(QQuickWindow* win) {
        // The window has to be on screen before activation is requested. Both waits give up after
        // a time limit, which makes the result false.
        if (!QTest::qWaitForWindowExposed(win)) return false;
        win->requestActivate();
        return QTest::qWaitForWindowActive(win);
    }

    std::unique_ptr<VlQmlEngine> engine;
};

TEST_F(PollsRealWindowTest, ReturnOnTheTipOpensItsPoll) {
    PollsTipsWinMgr* tips = PollsTipsWinMgr::getInstance();
    tips->setPollId(57);
    tips->setContent(QStringLiteral("Bob"));
    tips->show();
    QQuickWindow* win = Window("PollTipsWin");
    ASSERT_NE(nullptr, win);
    ASSERT_TRUE(Activate(win));
    // The window manager does not handle a window with this flag, and such a window would normally
    // not be given the keyboard.
    EXPECT_FALSE(win->flags().testFlag(Qt::X11BypassWindowManagerHint));
    QTest::keyClick(win, Qt::Key_Return);
    EXPECT_EQ(57, PollsWinMgr::getInstance()->voteNowPollId());
    EXPECT_EQ(QStringLiteral("Polling"), PollsWinMgr::getInstance()->initPageKey());
}

TEST_F(PollsRealWindowTest, TypedLettersReachTheLaunchForm) {
    VlMeetingStatus::getInstance()->setIsHost(true);
    PollsWinMgr::getInstance()->show();
    QQuickWindow* win = Window("PollsWin");
    ASSERT_NE(nullptr, win);
    ASSERT_TRUE(Activate(win));
    QObject* container = Find(win, "PollsContainer");
    ASSERT_NE(nullptr, container);
    QVariant switched;
    // A QML function without declared types takes and returns QVariant, so the argument and the
    // result must be passed as such for the call to be found.
    ASSERT_TRUE(QMetaObject::invokeMethod(container, "switchPage", Q_RETURN_ARG(QVariant, switched),
                                          Q_ARG(QVariant, QStringLiteral("PollLaunch"))));
    QObject* topic = nullptr;
    // The page may appear only after the switch has returned, so the search is repeated for up to
    // five seconds. The assignment inside the condition keeps the item that was found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (topic = Find(win, "topicBox")) != nullptr; }, 5000));
    // The window passes key events to the item with active focus, so the topic box needs it before
    // the letters are sent.
    ASSERT_TRUE(QMetaObject::invokeMethod(topic, "forceActiveFocus"));
    for (char c : {'H', 'i'}) QTest::keyClick(win, c);
    EXPECT_EQ(QStringLiteral("Hi"), PollsImpl::getInstance()->pollLaunchModel()->theme());
}

}  // namespace
