// The waiting spinner and the loading cover: tick, trail, start/stop, the
// painted cover and ring, text and button.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "widgets/vlloadingwidget.h"
#include "widgets/waitingspinnerwidget.h"

namespace {

// An empty name matches a timer of whatever name, and the search stops at direct children so that
// timers deeper down are not picked up. Callers use the result unchecked, so the spinner must keep
// its timer as a direct child.
QTimer* tickTimer(QWidget& w) { return w.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly); }

QImage renderOf(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // render() runs the paint code at once, even for a hidden widget. Leaving out
    // DrawWindowBackground keeps pixels transparent where the widget paints nothing, so the alpha
    // read later is the widget's own.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(WaitingSpinner, DefaultsTickEvery31Ms) {
    QWidget parent;
    parent.resize(400, 300);
    WaitingSpinnerWidget spinner(&parent);
    // 1000 ms / (20 lines x pi/2 turns per second) is about 31.8, cut to 31.
    EXPECT_EQ(tickTimer(spinner)->interval(), 31);
    EXPECT_DOUBLE_EQ(spinner.minimumTrailOpacity(), M_PI);
    EXPECT_DOUBLE_EQ(spinner.revolutionsPerSecond(), M_PI_2);
    EXPECT_EQ(spinner.numberOfLines(), 20);
    EXPECT_EQ(spinner.color(), QColor(Qt::black));
    EXPECT_TRUE(spinner.isHidden());
    // The spinner already has its parent's size while it is still hidden, before start().
    EXPECT_EQ(spinner.size(), QSize(400, 300));
}

TEST(WaitingSpinner, IntervalFollowsLinesAndSpeed) {
    WaitingSpinnerWidget spinner;
    spinner.setNumberOfLines(10);
    spinner.setRevolutionsPerSecond(2.0);
    // 1000 / (10 lines x 2 turns) = 50 ms.
    EXPECT_EQ(tickTimer(spinner)->interval(), 50);
    // No bars or no speed: the tick stays as it was instead of dividing by zero.
    spinner.setNumberOfLines(0);
    spinner.setRevolutionsPerSecond(-1.0);
    EXPECT_EQ(tickTimer(spinner)->interval(), 50);
}

TEST(WaitingSpinner, RoundnessIsLimited) {
    WaitingSpinnerWidget spinner;
    // Roundness is held within 0 to 100, both ends included; values in between are stored
    // unchanged.
    const struct { qreal in, stored; } cases[] = {{150, 100}, {-5, 0}, {42.5, 42.5}, {100, 100}};
    for (const auto& c : cases) {
        spinner.setRoundness(c.in);
        EXPECT_DOUBLE_EQ(spinner.roundness(), c.stored) << c.in;
    }
}

TEST(LoadingWidget, FixedSettingsTickEvery50Ms) {
    VLLoadingWidget w;
    // With 20 lines, 50 ms a tick makes one turn per second.
    EXPECT_EQ(tickTimer(w)->interval(), 50);
    EXPECT_DOUBLE_EQ(w.roundness(), 70.0);
    EXPECT_DOUBLE_EQ(w.minimumTrailOpacity(), 15.0);
    EXPECT_DOUBLE_EQ(w.trailFadePercentage(), 70.0);
    EXPECT_EQ(w.lineLength(), 13);
    EXPECT_EQ(w.lineWidth(), 2);
    EXPECT_EQ(w.innerRadius(), 18);
    EXPECT_EQ(w.color(), QColor(Qt::white));
}

TEST(LoadingWidget, TrailFadesInFourteenStepsThenStaysAtMinimum) {
    VLLoadingWidget w;
    // The bar numbers below hold for step 0, where bar 0 is the brightest.
    ASSERT_EQ(w.currentStep(), 0);
    // The bar at distance d behind the brightest one is bar (20 - d) % 20.
    EXPECT_DOUBLE_EQ(w.lineColor(0).alphaF(), 1.0);
    EXPECT_NEAR(w.lineColor(19).alphaF(), 0.943, 5e-4);
    // Bar 6 is 14 steps behind, the last of the fade: 1 - 14 x 0.85 / 15 = 0.207, still above the
    // minimum of 0.15.
    EXPECT_NEAR(w.lineColor(6).alphaF(), 0.207, 5e-4);
    // 70 percent of 20 bars gives the 14 fading steps. The drop from 1.0 to 0.15 is split into 15
    // parts, so the minimum is first reached at distance 15.
    for (int d = 1; d <= 14; ++d) {
        EXPECT_NEAR(w.lineColor((20 - d) % 20).alphaF(), 1.0 - d * 0.85 / 15, 1e-4) << d;
    }
    for (int d = 15; d <= 19; ++d) EXPECT_NEAR(w.lineColor(20 - d).alphaF(), 0.15, 1e-4) << d;
    // The trail follows the step.
    w.rotate();
    EXPECT_DOUBLE_EQ(w.lineColor(1).alphaF(), 1.0);
    EXPECT_NEAR(w.lineColor(0).alphaF(), 0.943, 5e-4);
}

TEST(WaitingSpinner, StepAdvancesWrapsAndRestartsAtZero) {
    QWidget parent;
    WaitingSpinnerWidget spinner(&parent);
    spinner.start();
    // rotate() is called directly and the event loop does not run meanwhile, so the timer cannot
    // add steps of its own.
    for (int i = 0; i < 3; ++i) spinner.rotate();
    EXPECT_EQ(spinner.currentStep(), 3);
    // A second start leaves a running spinner as it is.
    spinner.start();
    EXPECT_EQ(spinner.currentStep(), 3);
    // 3 + 17 = 20, the number of lines, so the step wraps to 0.
    for (int i = 0; i < 17; ++i) spinner.rotate();
    EXPECT_EQ(spinner.currentStep(), 0);
    spinner.rotate();
    // The step is 1 here, so the 0 that follows comes from stop() and not from a wrap.
    spinner.stop();
    EXPECT_EQ(spinner.currentStep(), 0);
    EXPECT_FALSE(tickTimer(spinner)->isActive());
    spinner.start();
    EXPECT_EQ(spinner.currentStep(), 0);
    EXPECT_TRUE(tickTimer(spinner)->isActive());
    // Fewer lines reset the step.
    spinner.rotate();
    spinner.setNumberOfLines(12);
    EXPECT_EQ(spinner.currentStep(), 0);
}

TEST(WaitingSpinner, DisablesTheParentOnlyWhenAsked) {
    for (bool disable : {true, false}) {
        QWidget parent;
        WaitingSpinnerWidget spinner(&parent, true, disable);
        spinner.start();
        EXPECT_TRUE(spinner.isSpinning());
        // The parent is never shown, so isVisible() would be false even while spinning. isHidden()
        // tells the widget's own state.
        EXPECT_FALSE(spinner.isHidden());
        EXPECT_EQ(parent.isEnabled(), !disable) << disable;
        spinner.stop();
        EXPECT_FALSE(spinner.isSpinning());
        EXPECT_TRUE(spinner.isHidden());
        EXPECT_TRUE(parent.isEnabled()) << disable;
    }
}

TEST(WaitingSpinner, KeepsItsSizeUntilRestartButRecentresOnRepaint) {
    QWidget parent;
    parent.resize(400, 300);
    WaitingSpinnerWidget spinner(&parent);
    spinner.start();
    EXPECT_EQ(spinner.geometry(), QRect(0, 0, 400, 300));
    parent.resize(600, 400);
    // Painting is what moves the spinner: it keeps its 400 x 300 and goes to ((600 - 400) / 2,
    // (400 - 300) / 2) = (100, 50).
    renderOf(spinner);
    EXPECT_EQ(spinner.geometry(), QRect(100, 50, 400, 300));
    // Starting a running spinner keeps its step, as tested above, but takes the parent's size and
    // position anew.
    spinner.start();
    EXPECT_EQ(spinner.geometry(), QRect(0, 0, 600, 400));

    // Without centring it stays where it is.
    QWidget other;
    other.resize(400, 300);
    WaitingSpinnerWidget fixed(&other, false);
    fixed.start();
    other.resize(600, 400);
    renderOf(fixed);
    EXPECT_EQ(fixed.pos(), QPoint(0, 0));
}

TEST(LoadingWidget, CoversTheParentWithTheRingInTheMiddle) {
    QWidget parent;
    parent.resize(400, 300);
    VLLoadingWidget w(&parent);
    w.start();
    EXPECT_EQ(w.geometry(), QRect(0, 0, 400, 300));
    const QImage image = renderOf(w);
    // The cover: black at alpha 200 everywhere but on the bars.
    for (const QPoint& p : {QPoint(0, 0), QPoint(399, 299), QPoint(200, 150), QPoint(10, 290)}) {
        // The ring's centre (200, 150) is among these points because it lies inside the inner
        // radius of 18, where no bar reaches.
        EXPECT_EQ(image.pixelColor(p), QColor(0, 0, 0, 200)) << p.x() << "," << p.y();
    }
    // The brightest bar (step 0) points right of the centre (200, 150), from
    // the inner radius 18 for 13 pixels: fully white.
    EXPECT_EQ(image.pixelColor(225, 150), QColor(Qt::white));
    // The bar is 2 pixels wide and straddles the centre line, so rows 149 and 150 are both white.
    EXPECT_EQ(image.pixelColor(225, 149), QColor(Qt::white));
    // White at the bar's alpha over the cover: the bar pointing down (18
    // degrees x 5) is at the trail's minimum 0.15, the one pointing left
    // (bar 10) at 1 - 10 x 0.85 / 15.
    EXPECT_NEAR(image.pixelColor(200, 175).red(), 47, 3);
    // The image is not premultiplied, so red is the white share divided by the resulting alpha.
    // For the bar pointing left that is 0.433 / (0.433 + 0.567 x 200 / 255), about 0.494, or 126;
    // for the one pointing down 0.15 / 0.817, or 47.
    EXPECT_NEAR(image.pixelColor(175, 150).red(), 126, 3);
}

TEST(LoadingWidget, ButtonTextColourIsAppended) {
    VLLoadingWidget w;
    QPushButton* button = w.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    w.setButtonTextColor(Qt::red);
    // The new colour goes after the button's base style. Of two declarations of one property the
    // later wins, so the text turns red.
    EXPECT_EQ(button->styleSheet(), QStringLiteral("color:white; background-color:transparent;color:#ff0000;"));
}

TEST(LoadingWidget, ButtonHidesBeforeItsHandlerRuns) {
    VLLoadingWidget w;
    QPushButton* button = w.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    // Without a handler a click only hides the button.
    w.setButtonVisible(true);
    button->click();
    EXPECT_TRUE(button->isHidden());

    int calls = 0;
    bool hiddenInHandler = false;
    w.setButtonHandler([&] {
        ++calls;
        // The state is recorded inside the handler, since after click() returns the order could no
        // longer be told. Hiding first means that a handler may show the button again without
        // having that undone.
        hiddenInHandler = button->isHidden();
    });
    w.setButtonText(QStringLiteral("Cancel"));
    w.setButtonVisible(true);
    EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
    button->click();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hiddenInHandler);

    w.setButtonVisible(true);
    // hideButton() clears the caption as well, so it has to be set again before the button is next
    // shown.
    w.hideButton();
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(button->text().isEmpty());
}

TEST(LoadingWidget, TextAndButtonStandBelowTheRing) {
    QWidget parent;
    parent.resize(400, 300);
    VLLoadingWidget w(&parent);
    QLabel* label = w.findChild<QLabel*>();
    QPushButton* button = w.findChild<QPushButton*>();
    ASSERT_TRUE(label && button);
    EXPECT_EQ(label->width(), 300);
    EXPECT_EQ(button->size(), QSize(80, 30));
    EXPECT_EQ(label->alignment(), Qt::AlignHCenter);

    w.setText(QStringLiteral("Joining"));
    // setText() stores the text but leaves the label hidden until showText() or
    // showTextAndButton().
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("Joining"));
    w.showText();
    EXPECT_FALSE(label->isHidden());

    // Centre of 400 x 300 is (199, 149): label 300 x 30, button 80 x 30.
    w.showTextAndButton();
    EXPECT_FALSE(button->isHidden());
    // The label starts at x = 199 - 150 = 49; the button stands at (159, 209).
    EXPECT_EQ(label->pos(), QPoint(199 - 150, 149 + label->height() + 30));
    EXPECT_EQ(button->pos(), QPoint(199 - 40, 149 + 30 + 30));
}

// A line longer than 300 pixels (the English reconnect text) is shown
// whole: the label widens around the same centre; a short one keeps 300.
TEST(LoadingWidget, ALongLineKeepsItsFirstAndLastLetters) {
    QWidget parent;
    parent.resize(800, 300);
    VLLoadingWidget w(&parent);
    QLabel* label = w.findChild<QLabel*>();
    ASSERT_TRUE(label);
    // The sentence is repeated to make it clearly wider than 300 pixels.
    const QString longLine = QStringLiteral("Network connection lost, reconnecting... ").repeated(2);
    const struct {
        QString text;
        bool wider;
    } cases[] = {{QStringLiteral("Joining"), false}, {longLine, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        w.setText(c.text);
        w.showTextAndButton();
        const int needed = label->fontMetrics().horizontalAdvance(c.text);
        EXPECT_GE(label->width(), needed);
        EXPECT_EQ(label->width() > 300, c.wider);
        // The centre of 800 pixels is 399 in integer terms. A label of 300 starts at 249, and a
        // wider one starts further left by half the extra width.
        EXPECT_EQ(label->x() + label->width() / 2, 399);
    }
}

TEST(LoadingWidget, ShowingMovesOnlyWhatIsShown) {
    QWidget parent;
    parent.resize(400, 300);
    // The parent is shown so that isVisible() can become true for the cover.
    parent.show();
    VLLoadingWidget w(&parent, true, false);
    QLabel* label = w.findChild<QLabel*>();
    QPushButton* button = w.findChild<QPushButton*>();
    ASSERT_TRUE(label && button);
    w.setButtonVisible(true);
    w.start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(button->pos(), QPoint(159, 209));
    // The label was never shown, so it keeps its initial position while the button is placed.
    EXPECT_EQ(label->pos(), QPoint(0, 0));
    EXPECT_TRUE(label->isHidden());
}

}  // namespace
