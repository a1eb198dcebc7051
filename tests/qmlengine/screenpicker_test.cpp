// The screen picker: every load serves one snapshot per screen under
// "cssProvider<i>" and announces, in order, one refresh per screen, the count
// and the preselected screen; the window shows one tile per screen with the
// preselected one marked, OK reports the selected screen and closes, Cancel
// and a close report nothing, a second show only activates; a change of the
// screens reloads or closes it.
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "qmlfixture.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingscreens.h"
#include "support/eventwait.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "video/vlvideoprovider.h"

namespace {

// The picker loads its QML page, several times slower under the sanitizers.
constexpr int kPickerWaitMs = 5000 * testsupport::kWaitScale;

class ScreenPickerTest : public QmlSingletonsTest {
protected:
    void TearDown() override {
        MeetingScreens::setScreensOverride({}, 0);
        QmlSingletonsTest::TearDown();
    }
    static QVector<QRect> screens(int n) {
        QVector<QRect> list;
        for (int i = 0; i < n; ++i) list.push_back(QRect(i * 1920, 0, 1920, 1080));
        return list;
    }
    static VlChoseSharingScreenMgr* mgr() { return VlChoseSharingScreenMgr::getInstance(); }
    static ChoseSharingScreenImpl* impl() { return mgr()->getImpl(); }
    QQuickWindow* picker() const { return window("ChosesharingScreen"); }
    // The tile of screen i in the open picker, or null.
    QQuickItem* tile(int i) const {
        return qobject_cast<QQuickItem*>(find(picker(), QStringLiteral("screenTile%1").arg(i)));
    }
    // Clicks the item's centre in the picker window.
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(picker(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Shows the picker and waits until its grid holds `tiles` tiles.
    void open(int tiles) {
        mgr()->show();
        ASSERT_NE(picker(), nullptr);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return tile(tiles - 1) != nullptr; }, kPickerWaitMs));
    }
};

TEST_F(ScreenPickerTest, LoadServesEachScreenThenCountsThenPreselects) {
    struct Case {
        const char* name;
        int screens;
        int primary;
    };
    const Case cases[] = {
        {"two screens, the second primary", 2, 1},
        {"three screens, the first primary", 3, 0},
        {"one screen", 1, 0},
    };
    VlQmlEngine* engine = makeEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingScreens::setScreensOverride(screens(c.screens), c.primary);
        QStringList order;
        QObject guard;
        QObject::connect(impl(), &ChoseSharingScreenImpl::refreshVideoProviw, &guard,
                         [&] { order << QStringLiteral("refresh"); });
        QObject::connect(impl(), &ChoseSharingScreenImpl::screenCountChanged, &guard,
                         [&](int n) { order << QStringLiteral("count %1").arg(n); });
        QObject::connect(impl(), &ChoseSharingScreenImpl::primaryScreenIDChanged, &guard,
                         [&](int id) { order << QStringLiteral("primary %1").arg(id); });
        impl()->load();
        QStringList expected;
        for (int i = 0; i < c.screens; ++i) expected << QStringLiteral("refresh");
        expected << QStringLiteral("count %1").arg(c.screens) << QStringLiteral("primary %1").arg(c.primary);
        EXPECT_EQ(order, expected);
        EXPECT_EQ(impl()->screenCount(), c.screens);
        EXPECT_EQ(impl()->primaryScreenID(), c.primary);
        // Exactly the providers of this load are registered.
        for (int i = 0; i < 4; ++i) {
            const QString id = QStringLiteral("cssProvider%1").arg(i);
            EXPECT_EQ(engine->imageProvider(id) != nullptr, i < c.screens) << id.toStdString();
            EXPECT_EQ(impl()->providers().contains(id), i < c.screens) << id.toStdString();
        }
    }
}

// Every setter notifies, also with the value it already holds.
// A screen is grabbed from its own origin, whether it lies right or left of
// the primary one; a screen grabbed through the primary one (the two screen
// lists disagree) keeps its place on it.
TEST(ChoseSharingScreenGrabArea, RelativeToTheScreenGrabbedFrom) {
    struct Case {
        QRect area;
        QRect screen;
        QRect grabbed;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)},
        {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), QRect(0, 0, 1280, 1024)},
        {QRect(-1280, 200, 1280, 1024), QRect(-1280, 200, 1280, 1024), QRect(0, 0, 1280, 1024)},
        {QRect(960, 0, 960, 1080), QRect(0, 0, 1920, 1080), QRect(960, 0, 960, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area.x());
        EXPECT_EQ(ChoseSharingScreenImpl::grabArea(c.area, c.screen), c.grabbed);
    }
}

TEST_F(ScreenPickerTest, SettersNotifyEvenWhenUnchanged) {
    QSignalSpy count(impl(), &ChoseSharingScreenImpl::screenCountChanged);
    QSignalSpy primary(impl(), &ChoseSharingScreenImpl::primaryScreenIDChanged);
    QSignalSpy provider(impl(), &ChoseSharingScreenImpl::providerIdChanged);
    impl()->setScreenCount(0);
    impl()->setPrimaryScreenID(0);
    impl()->setProviderId(impl()->providerId());
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(primary.count(), 1);
    EXPECT_EQ(provider.count(), 1);
    EXPECT_EQ(provider.at(0).at(0).toString(), QStringLiteral("cssProvider"));
}

// Without an engine nothing is served, but the counts still go out.
TEST_F(ScreenPickerTest, WithoutAnEngineLoadServesNothingButCounts) {
    MeetingScreens::setScreensOverride(screens(2), 0);
    QSignalSpy count(impl(), &ChoseSharingScreenImpl::screenCountChanged);
    QSignalSpy refresh(impl(), &ChoseSharingScreenImpl::refreshVideoProviw);
    impl()->load();
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(refresh.count(), 2);
    EXPECT_TRUE(impl()->providers().isEmpty());
}

TEST(VlVideoProviderTest, EveryRequestGetsACopyOfThePicture) {
    VlVideoProvider provider;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    provider.setImage(picture);
    QSize size;
    const QImage got = provider.requestImage(QStringLiteral("anything"), &size, QSize(100, 100));
    EXPECT_EQ(size, QSize(4, 3));
    EXPECT_EQ(got, picture);
    EXPECT_EQ(provider.requestImage(QString(), nullptr, QSize()), picture);
}

TEST_F(ScreenPickerTest, TilesShowEachScreenWithThePrimaryPreselected) {
    makeEngine();
    MeetingScreens::setScreensOverride(screens(2), 1);
    ASSERT_NO_FATAL_FAILURE(open(2));
    QQuickWindow* win = picker();
    EXPECT_EQ(win->size(), QSize(606, 506));
    EXPECT_EQ(win->modality(), Qt::ApplicationModal);
    EXPECT_TRUE(win->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(mgr()->showState());
    const QString caption =
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10633"), QStringLiteral("显示器"));
    struct Expect {
        int index;
        const char* border;
        int borderWidth;
    };
    const Expect tiles[] = {{0, "#000000", 0}, {1, "#00aeff", 2}};
    for (const Expect& e : tiles) {
        SCOPED_TRACE(e.index);
        QQuickItem* t = tile(e.index);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->size(), QSizeF(240, 165));
        EXPECT_EQ(t->property("border").value<QObject*>()->property("width").toInt(), e.borderWidth);
        QObject* text = find(win, QStringLiteral("screenCaption%1").arg(e.index));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString(), caption + QString::number(e.index + 1));
        EXPECT_EQ(text->property("color").value<QColor>(), QColor(QLatin1String(e.border)));
        QObject* image = find(win, QStringLiteral("screenPicture%1").arg(e.index));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->property("source").toUrl(), QUrl(QStringLiteral("image://cssProvider%1").arg(e.index)));
    }
}

// A click only selects; OK reports the selected screen and closes at once;
// Cancel, the manager's close and a second show report nothing.
TEST_F(ScreenPickerTest, OkReportsTheClickedScreenAndCancelNothing) {
    makeEngine();
    MeetingScreens::setScreensOverride(screens(3), 2);
    QSignalSpy chosen(impl(), &ChoseSharingScreenImpl::selectScreenIndex);
    QSignalSpy activated(mgr(), &VlQuickWinMgr::signalActive);

    ASSERT_NO_FATAL_FAILURE(open(3));
    mgr()->show();
    EXPECT_EQ(activated.count(), 1);
    click(tile(0));
    EXPECT_EQ(chosen.count(), 0);
    click(qobject_cast<QQuickItem*>(find(picker(), QStringLiteral("okButton"))));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_FALSE(mgr()->showState());

    // Shown again: the preselection is back, and Cancel reports nothing.
    ASSERT_NO_FATAL_FAILURE(open(3));
    EXPECT_EQ(tile(2)->property("border").value<QObject*>()->property("width").toInt(), 2);
    click(qobject_cast<QQuickItem*>(find(picker(), QStringLiteral("cancelButton"))));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !mgr()->showState(); }, kPickerWaitMs));
    ASSERT_NO_FATAL_FAILURE(open(3));
    mgr()->close();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !mgr()->showState(); }, kPickerWaitMs));
    EXPECT_EQ(chosen.count(), 1);
}

// A tile under the mouse that is not selected gets the hover border.
TEST_F(ScreenPickerTest, HoveringATileMarksIt) {
    makeEngine();
    MeetingScreens::setScreensOverride(screens(2), 0);
    ASSERT_NO_FATAL_FAILURE(open(2));
    QQuickItem* other = tile(1);
    const QPointF centre = other->mapToScene(QPointF(120, 80));
    QTest::mouseMove(picker(), centre.toPoint());
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return other->property("border").value<QObject*>()->property("width").toInt() == 2; }, kPickerWaitMs));
    QObject* text = find(picker(), QStringLiteral("screenCaption1"));
    EXPECT_EQ(text->property("color").value<QColor>(), QColor(QStringLiteral("#008aff")));
}

// Screens plugged in while the picker is open refill it; down to one closes
// it without a choice.
TEST_F(ScreenPickerTest, AReloadRefillsTheTilesAndSelectsThePreselectedAgain) {
    makeEngine();
    MeetingScreens::setScreensOverride(screens(2), 0);
    QSignalSpy chosen(impl(), &ChoseSharingScreenImpl::selectScreenIndex);
    ASSERT_NO_FATAL_FAILURE(open(2));
    click(tile(1));
    MeetingScreens::setScreensOverride(screens(3), 0);
    impl()->load();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return tile(2) != nullptr; }, kPickerWaitMs));
    EXPECT_EQ(tile(0)->property("border").value<QObject*>()->property("width").toInt(), 2);
    EXPECT_EQ(tile(1)->property("border").value<QObject*>()->property("width").toInt(), 0);
    EXPECT_EQ(chosen.count(), 0);
}

// On a real display every snapshot holds its screen's pixels: a red window
// placed on the desktop shows in the grab. Where Qt sees one screen (Xvfb's
// Xinerama heads overlap), the desktop is split into two halves, which the
// picker grabs through the primary screen. The picture of the open picker is
// kept beside the test for a look.
TEST_F(ScreenPickerTest, RealXSnapshotsAreTheScreens) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display";
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect desk = primary->geometry();
    if (QGuiApplication::screens().size() < 2) {
        MeetingScreens::setScreensOverride(
            {QRect(desk.x(), desk.y(), desk.width() / 2, desk.height()),
             QRect(desk.x() + desk.width() / 2, desk.y(), desk.width() - desk.width() / 2, desk.height())},
            0);
    }
    QWidget red;
    red.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    red.setAutoFillBackground(true);
    QPalette pal = red.palette();
    pal.setColor(QPalette::Window, Qt::red);
    red.setPalette(pal);
    const QRect first = MeetingScreens::geometry(0);
    red.setGeometry(first.x() + 20, first.y() + 20, 200, 150);
    red.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&red, kPickerWaitMs));
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    makeEngine();
    impl()->load();
    const int n = MeetingScreens::count();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        VlVideoProvider* provider = impl()->providers().value(QStringLiteral("cssProvider%1").arg(i));
        ASSERT_NE(provider, nullptr);
        const QImage shot = provider->image();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), MeetingScreens::geometry(i).size());
    }
    const QImage firstShot = impl()->providers().value(QStringLiteral("cssProvider0"))->image();
    EXPECT_EQ(QColor(firstShot.pixel(100, 80)), QColor(Qt::red));
    red.hide();
    ASSERT_NO_FATAL_FAILURE(open(n));
    QQuickWindow* win = picker();
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            QObject* image = find(win, QStringLiteral("screenPicture0"));
            return image && image->property("status").toInt() == 1;  // Image.Ready
        },
        kPickerWaitMs));
    const QImage painted = win->grabWindow();
    EXPECT_FALSE(painted.isNull());
    painted.save(QStringLiteral("screenpicker-xvfb.png"));
}

}  // namespace
