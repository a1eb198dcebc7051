// The meeting window's form, construction, texts and window modes.
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "meetinguifixture.h"
#include "tools/meetingtoolbar.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

// One expected child widget per row. A null `geometry` or a null `type` switches off that one
// check, while name and class are compared for every row.
struct FormRow {
    const char* name;
    const char* className;
    QRect geometry;  // null: not placed by geometry
    const char* type;
};

}  // namespace

// Each widget is looked up by object name through the window's whole child tree, so nesting
// doesn't matter to the lookup. Positions do depend on it: `geometry()` is relative to the
// widget's own parent, which is why `cameraBtn` can start at x 20 and `moreBtn` at x 100. The
// arrow buttons sit flush with their neighbours: 20 + 40 = 60 for the camera, 90 + 40 = 130 for
// the audio.
TEST_F(MeetingUiTest, FormHoldsTheNamedWidgetsWithTheirGeometryAndType) {
    const FormRow rows[] = {
        {"meetingUIContainer", "QWidget", QRect(), nullptr},
        {"titleWidget", "VlTitleBar", QRect(), nullptr},
        {"stackedWidget", "QWidget", QRect(), nullptr},
        {"toolWidget", "QWidget", QRect(), nullptr},
        {"toolWidgetLeft", "QWidget", QRect(), nullptr},
        {"cameraBtn", "VLPushButton", QRect(20, 7, 40, 40), "toolWidgetBtn"},
        {"cameraArrowBtn", "QPushButton", QRect(60, 7, 30, 40), "toolWidgetBtn"},
        {"audioBtn", "VLPushButton", QRect(90, 7, 40, 40), "toolWidgetBtn"},
        {"audioArrowBtn", "QPushButton", QRect(130, 7, 30, 40), "toolWidgetBtn"},
        {"toolWidgetCenter", "QWidget", QRect(), nullptr},
        {"toolWidgetRight", "QWidget", QRect(), nullptr},
        {"moreBtn", "QPushButton", QRect(100, 7, 40, 40), "toolWidgetBtn"},
        {"shutdownBtn", "QPushButton", QRect(154, 7, 40, 40), "toolWidgetBtn"},
    };
    EXPECT_EQ(window->objectName(), QStringLiteral("MeetingUI"));
    for (const FormRow& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(row.name));
        // Must be fatal, because the checks below dereference `w`; the trace above tells which
        // name was not found.
        ASSERT_NE(w, nullptr);
        // The meta-object gives the most derived class, so a plain `QPushButton` in place of a
        // `VLPushButton` fails here although both are found as `QWidget`.
        EXPECT_STREQ(w->metaObject()->className(), row.className);
        if (!row.geometry.isNull()) {
            EXPECT_EQ(w->geometry(), row.geometry);
        }
        if (row.type) {
            EXPECT_EQ(w->property("type").toString(), QString::fromLatin1(row.type));
        }
    }
    EXPECT_EQ(form()->titleWidget->minimumHeight(), 35);
    EXPECT_EQ(form()->toolWidget->minimumHeight(), 58);
    EXPECT_EQ(form()->toolWidgetLeft->minimumSize(), QSize(220, 58));
    // Equal minimum and maximum pin the centre block to 295 x 58, whatever the window's width.
    EXPECT_EQ(form()->toolWidgetCenter->minimumSize(), QSize(295, 58));
    EXPECT_EQ(form()->toolWidgetCenter->maximumSize(), QSize(295, 58));
    // `stackedWidget` is a plain `QWidget` in the table above, so its index is read as a property
    // and not through a `currentIndex()` method.
    EXPECT_EQ(form()->stackedWidget->property("currentIndex").toInt(), 0);
    EXPECT_EQ(form()->titleWidget->logoLabel()->objectName(), QStringLiteral("meetingIDLabel"));
    // The bottom bar's buttons show no text of their own.
    EXPECT_TRUE(form()->cameraBtn->text().isEmpty());
    EXPECT_TRUE(form()->audioArrowBtn->text().isEmpty());
}

TEST_F(MeetingUiTest, ConstructionLeavesOnlyTheFullScreenCornerButtonAndTheMaximiseButton) {
    EXPECT_EQ(MeetingUI::share(), window.get());
    // `isHidden()` reads the widget's own hide flag. The window has not been shown here, so
    // `isVisible()` would be false for all of these buttons and prove nothing.
    EXPECT_FALSE(form()->titleWidget->maxButton()->isHidden());
    EXPECT_TRUE(form()->titleWidget->restoreButton()->isHidden());
    EXPECT_TRUE(window->tiledBtn()->isHidden());
    EXPECT_EQ(window->tiledBtn()->qssState(), 0);
    EXPECT_TRUE(window->clientSaveWBBtn()->isHidden());
    EXPECT_FALSE(window->fullScreenBtn()->isHidden());
    EXPECT_EQ(window->fullScreenBtn()->qssState(), 1);
    // Qt puts layout work off until events are processed. Activating the layout by hand makes the
    // width current: 44 pixels, room for the one button that isn't hidden.
    window->toolBtnBar()->layout()->activate();
    EXPECT_EQ(window->toolBtnBar()->width(), 44);
    EXPECT_EQ(window->loadingMode(), 5);
    EXPECT_EQ(window->windowMode(), 0);
    // The container is handed in after construction.
    EXPECT_EQ(window->meetingTitle(), QStringLiteral("New Meeting"));
    // The title changes from the default to the container's title with this call, not when the
    // container is handed in.
    window->loadMeetingId();
    EXPECT_EQ(window->meetingTitle(), QStringLiteral("Weekly sync"));
    EXPECT_EQ(window->shareScreenIndex(), 0xFFFF);
    // Destroying the window must also clear the pointer behind `share()`, or callers would reach a
    // dead object.
    window.reset();
    EXPECT_EQ(MeetingUI::share(), nullptr);
}

TEST_F(MeetingUiTest, NarrowDesktopElidesMaximisedTitlesAt450) {
    // The override has to be in place before `makeWindow()`, since the width is read from the new
    // window with no further call. 1920 gives 1570, which is 350 less; the same subtraction on 300
    // would be negative, and 450 stands instead.
    MeetingScreens::setOverride(QRect(0, 0, 300, 200), QRect(0, 0, 300, 200));
    makeWindow();
    EXPECT_EQ(d()->m_titleWidthMaximized, 450);
    MeetingScreens::setOverride(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
    makeWindow();
    EXPECT_EQ(d()->m_titleWidthMaximized, 1570);
}

// What the retranslation sets, by loading mode: the loading screen's label
// and button change only in the modes that use them.
TEST_F(MeetingUiTest, RetranslationSetsTextsByLoadingMode) {
    // An empty expected text means the retranslation left that widget alone. Modes 0 and 1 set the
    // button, mode 2 sets both, and modes 4 and 5 set neither.
    struct Case {
        int mode;
        QString label;
        QString button;
    } cases[] = {
        {0, QString(), QStringLiteral("取消")},
        {1, QString(), QStringLiteral("取消")},
        {2, QStringLiteral("网络连接中断，正在恢复连接..."), QStringLiteral("取消")},
        {4, QString(), QString()},
        {5, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A fresh window per mode, because a text set in mode 2 would still be there in mode 4 and
        // hide that nothing was set.
        makeWindow();
        window->setLoadingMode(c.mode);
        window->onLanguageChanged();
        EXPECT_EQ(loadingLabel()->text(), c.label);
        EXPECT_EQ(loadingButton()->text(), c.button);
    }
    // These run on the last window of the loop, in mode 5, so the window's own texts are set even
    // when the loading screen's are not.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("会议"));
    EXPECT_EQ(form()->audioBtn->toolTip(), QStringLiteral("音频"));
    EXPECT_EQ(form()->cameraBtn->toolTip(), QStringLiteral("视频"));
    EXPECT_EQ(form()->moreBtn->toolTip(), QStringLiteral("更多"));
    EXPECT_EQ(form()->shutdownBtn->toolTip(), QStringLiteral("结束会议"));
    EXPECT_EQ(window->tiledBtn()->toolTip(), QStringLiteral("平铺视图"));
    EXPECT_EQ(window->fullScreenBtn()->toolTip(), QStringLiteral("全屏"));
    // Start and end are compared separately so that the link target between them stays out of the
    // test.
    EXPECT_TRUE(d()->m_recordSavedTip->text().startsWith(QStringLiteral("录制文件已保存,打开 <a ")));
    EXPECT_TRUE(d()->m_recordSavedTip->text().endsWith(QStringLiteral(">文件夹查看</a>")));
}

TEST_F(MeetingUiTest, RetranslationReachesTheToolbarOnlyOnceHandedIn) {
    MeetingToolbar toolbar;
    // The toolbar names its own buttons; the window's retranslation keeps it.
    toolbar.getR7Btn()->setToolTip(QString());
    window->onLanguageChanged();
    EXPECT_TRUE(toolbar.getR7Btn()->toolTip().isEmpty());
    // From here on the same call that left the tooltip empty above fills it in.
    window->setMeetingToolbar(&toolbar);
    window->onLanguageChanged();
    EXPECT_EQ(toolbar.getR7Btn()->toolTip(), QStringLiteral("设备"));
    // The toolbar is a local and dies before the fixture's window, so the window has to let go of
    // it first.
    window->setMeetingToolbar(nullptr);
}

// Normal mode shrinks 900 x 645 by tenths until it fits the primary screen
// and centres it there.
TEST_F(MeetingUiTest, NormalModeFitsAndCentresOnThePrimaryScreen) {
    struct Case {
        QRect screen;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1024, 600), QRect(107, 10, 810, 580)},
        {QRect(0, 0, 800, 600), QRect(35, 39, 729, 522)},
        {QRect(0, 0, 1920, 1080), QRect(510, 217, 900, 645)},
        {QRect(0, 0, 900, 645), QRect(0, 0, 900, 645)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        MeetingScreens::setOverride(c.screen, c.screen);
        makeWindow();
        // Worked through for 1024 x 600: 645 is too high, one step gives 810 x 580, and the
        // margins are (1024 - 810) / 2 = 107 and (600 - 580) / 2 = 10. For 800 x 600 the width 810
        // is still too large, so a second step gives 729 x 522; the halves 35.5 and 39 become 35
        // and 39. A screen of exactly 900 x 645 counts as fitting and causes no step.
        d()->showNormalMode();
        EXPECT_EQ(window->geometry(), c.expected);
        // The title bar must follow the new width at once, though the window was never shown.
        EXPECT_EQ(form()->titleWidget->width(), c.expected.width());
        EXPECT_EQ(window->windowMode(), 0);
    }
}

// The modes as these tests use them: 0 normal, 1 maximised, 2 minimised, 3 full screen. Each
// button acts from certain modes and is ignored in the others.
TEST_F(MeetingUiTest, MaximiseRestoreAndZoomFollowTheModeTable) {
    window->restoreBtnClicked();  // normal: nothing
    EXPECT_EQ(window->windowMode(), 0);
    window->maxBtnClicked();
    EXPECT_EQ(window->windowMode(), 1);
    // Maximising fills the available area, 1040 high, and not the full screen height that full
    // screen mode takes.
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1920, 1040));
    EXPECT_TRUE(form()->titleWidget->maxButton()->isHidden());
    EXPECT_FALSE(form()->titleWidget->restoreButton()->isHidden());
    window->maxBtnClicked();  // maximised: nothing
    // Tells an ignored click from a repeated one: had the second click been carried out, the last
    // mode would now be 1 instead of 0.
    EXPECT_EQ(window->lastWindowMode(), 0);
    window->restoreBtnClicked();
    EXPECT_EQ(window->windowMode(), 0);
    EXPECT_EQ(window->geometry(), QRect(510, 217, 900, 645));
    window->zoomBtnClicked();  // hidden window: nothing
    EXPECT_EQ(window->windowMode(), 0);
}

TEST_F(MeetingUiTest, ShowAfterMinimiseReturnsToTheModeBefore) {
    window->show();
    window->maxBtnClicked();
    window->minBtnClicked();
    EXPECT_EQ(window->windowMode(), 2);
    // Hiding first makes the next `show()` a real change; Qt sends no show event to a widget that
    // is already shown, and the return to the earlier mode hangs on that event.
    window->hide();
    window->show();
    EXPECT_EQ(window->windowMode(), 1);
    // The return is itself a mode change, so the minimised mode becomes the last one. The next
    // show therefore starts from mode 1 and has nothing to undo.
    EXPECT_EQ(window->lastWindowMode(), 2);
    // A show that follows no minimise leaves the mode.
    window->hide();
    window->show();
    EXPECT_EQ(window->windowMode(), 1);
}

TEST_F(MeetingUiTest, FullScreenToggleReturnsToTheModeItCameFrom) {
    struct Case {
        bool maximised;
        int after;
    } cases[] = {{false, 0}, {true, 1}};
    // The toggle has to remember its starting mode: a window that was maximised must come back as
    // 1, not as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximised);
        makeWindow();
        window->show();
        if (c.maximised) window->maxBtnClicked();
        window->onFullScreenBtnClicked();
        EXPECT_EQ(window->windowMode(), 3);
        // The whole screen, not the fixed window moved to its corner.
        const QRect screen = MeetingScreens::primaryGeometry();
        EXPECT_EQ(screen, window->geometry());
        // The maximum size has to grow with the window; a limit left from normal mode would keep
        // it from covering the screen.
        EXPECT_EQ(screen.size(), window->maximumSize());
        EXPECT_TRUE(form()->titleWidget->isHidden());
        // The timer runs during full screen alone. When it fires after 5000 ms without a restart,
        // the bottom bar is hidden, as the Esc test below shows by calling its slot.
        EXPECT_TRUE(window->mouseSleepTimer()->isActive());
        EXPECT_EQ(window->mouseSleepTimer()->interval(), 5000);
        EXPECT_EQ(window->fullScreenBtn()->qssState(), 0);
        EXPECT_EQ(window->fullScreenBtn()->toolTip(), QStringLiteral("退出全屏"));
        window->zoomBtnClicked();  // full screen: nothing
        EXPECT_EQ(window->windowMode(), 3);
        window->onFullScreenBtnClicked();
        EXPECT_EQ(window->windowMode(), c.after);
        // Holds for both rows: normal mode is smaller both ways, and maximised lacks the height
        // outside the available area.
        EXPECT_NE(screen.size(), window->size());
        EXPECT_FALSE(form()->titleWidget->isHidden());
        EXPECT_FALSE(window->mouseSleepTimer()->isActive());
        EXPECT_EQ(window->fullScreenBtn()->qssState(), 1);
    }
}

// Esc leaves full screen only in full screen and without sharing; the
// filter lets every event through, the ones it reacts to included.
TEST_F(MeetingUiTest, EscLeavesFullScreenOnlyWithoutSharingAndNoEventIsConsumed) {
    // `after` is the window mode following Esc: 3 where a share mode of 1 or 2 keeps full screen,
    // 0 where it is left or was never entered.
    struct Case {
        bool fullScreen;
        int shareMode;
        int after;
    } cases[] = {{false, 0, 0}, {true, 1, 3}, {true, 2, 3}, {true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shareMode);
        makeWindow();
        host.shareMode = c.shareMode;
        window->show();
        if (c.fullScreen) window->onFullScreenBtnClicked();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Called directly so that the return value can be checked. Going through `QObject`, where
        // `eventFilter` is public, still reaches the window's override.
        EXPECT_FALSE(static_cast<QObject*>(window.get())->eventFilter(window.get(), &esc));
        EXPECT_EQ(window->windowMode(), c.after);
    }
    host.shareMode = 0;
    // Each reacting event kind, on each kind of watched object.
    window->onFullScreenBtnClicked();
    // Stands in for the timer running out, so the test needn't wait five seconds.
    window->onMouseSleepTimeOn();
    EXPECT_TRUE(form()->toolWidget->isHidden());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QShowEvent show;
    QHideEvent hide;
    QObject* filter = window.get();
    // The press brings the hidden bar back and leaves the timer running, so the bar can hide again
    // later.
    EXPECT_FALSE(filter->eventFilter(form()->cameraBtn, &press));
    EXPECT_FALSE(form()->toolWidget->isHidden());
    EXPECT_TRUE(window->mouseSleepTimer()->isActive());
    EXPECT_FALSE(filter->eventFilter(&d()->m_moreMenu, &show));
    EXPECT_FALSE(filter->eventFilter(window->shareView(), &show));
    // Showing the share view moves the label down to make room: 40 + 15 = 55 pixels below the
    // title bar, against 10 once the view is hidden again.
    EXPECT_EQ(d()->m_recordeTipLabel->geometry().y(), form()->titleWidget->height() + 40 + 15);
    EXPECT_FALSE(filter->eventFilter(window->shareView(), &hide));
    EXPECT_EQ(d()->m_recordeTipLabel->geometry().y(), form()->titleWidget->height() + 10);
    // A press on a bottom-bar button still clicks it.
    QSignalSpy clicks(form()->cameraArrowBtn, &QPushButton::pressed);
    // This goes through Qt's normal delivery with the installed filters, unlike the direct calls
    // above. No release follows, so the spy watches `pressed`; a filter that consumed the event
    // would leave the count at 0.
    QTest::mousePress(form()->cameraArrowBtn, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}
