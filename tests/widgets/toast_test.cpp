// The toast service: size, alignment, eliding and escaping of the text,
// position, one toast per anchor with a queue, keyed replacement, and
// destroyed anchors. Time runs on a manual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <memory>

#include "shell/guicommon.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vllistview.h"
#include "widgets/vltoast.h"

namespace {

// Shows toasts through the process-wide toast service and checks their text, place, queueing and
// end. Each test gets a fresh clock and two shown anchor windows, while the service itself lives
// on from test to test. Control follows one path: a request goes in for an anchor, the label on
// screen is looked up by that anchor, and advancing the clock ends it and lets the next one in.
// Nothing may therefore be left showing or waiting when a test finishes, which the teardown
// enforces.
class ToastTest : public ::testing::Test {
protected:
    // Both windows are shown because a toast for an anchor that is not on screen goes to the
    // primary screen instead. They do not overlap, so a toast centred on the wrong one would be
    // noticed.
    void SetUp() override {
        anchor.setGeometry(100, 120, 400, 300);
        anchor.show();
        other.setGeometry(700, 100, 200, 200);
        other.show();
    }
    // Ending a toast can start a waiting one with a timer of its own, so the clock is advanced
    // repeatedly. Each step is far longer than the longest toast here, 5000, and twenty steps
    // exceed the deepest queue.
    void TearDown() override {
        // Every toast ends before the clock goes.
        for (int i = 0; i < 20; ++i) clock.advance(100000);
        // Objects given to deleteLater() normally wait for an event loop, which does not run here.
        // This call deletes them now, so that none reaches into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(clock.activeTimers(), 0);
    }
    static VLToast* toast() { return VLToast::getInstance(); }
    // Gives null when the anchor has no toast on screen. Taking the first label is enough because
    // an anchor shows one toast at a time.
    QLabel* shown(QWidget* a) {
        const QList<QLabel*> labels = toast()->visibleLabels(a);
        return labels.isEmpty() ? nullptr : labels.first();
    }
    // The markup expected around a toast's text. `inner` goes in unchanged, so a caller whose text
    // has special characters must escape it first.
    static QString paragraph(const QString& inner) {
        return QStringLiteral("<p style=\"line-height:20px\">%1</p>").arg(inner);
    }

    // Declared before the windows so that it is destroyed after them: members go in reverse order,
    // and the clock still exists while the anchors are torn down.
    VLManualClock clock;
    QWidget anchor;
    QWidget other;
};

// A text of exactly `width` pixels in the toast's font, or empty: a run of
// wide letters, then narrow fillers, trying several lengths of the run.
QString TextOfWidth(const QFontMetrics& metrics, int width) {
    const QString fillers = QStringLiteral("MWmwabcdefghknopqrstuvxyz.,:;'!|1ijl ");
    // Longer runs leave less for the fillers to cover. If M were 11 pixels wide and the goal 228,
    // a run of 20 would take 220 and leave 8 for narrower letters.
    for (int run = 0; run < 60; ++run) {
        for (QChar first : fillers) {
            QString text(run, QLatin1Char('M'));
            // Once the run alone is too wide, no filler can help, so the remaining first letters
            // are skipped.
            if (metrics.horizontalAdvance(text) > width) break;
            text += first;
            for (int guard = 0; guard < 300; ++guard) {
                const int w = metrics.horizontalAdvance(text);
                if (w == width) return text;
                if (w > width) break;
                bool grew = false;
                // Takes the first filler in the list that still fits. The list goes roughly from
                // wide to narrow, so large gaps close quickly and the thin characters settle the
                // last pixels.
                for (QChar c : fillers) {
                    if (metrics.horizontalAdvance(text + c) <= width) {
                        text += c;
                        grew = true;
                        break;
                    }
                }
                // Nothing fits and the text is still short: this start is a dead end, and the next
                // first letter gives the search another mix of widths.
                if (!grew) break;
            }
        }
    }
    return QString();
}

}  // namespace

TEST_F(ToastTest, WindowIsTwoEightyWideSixtyToHundredHighAndCentredOnTheAnchor) {
    toast()->showToastOnWidget(&anchor, QStringLiteral("saved"), 1500);
    QLabel* label = shown(&anchor);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->objectName(), QStringLiteral("toast"));
    EXPECT_TRUE(label->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(label->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->width(), 280);
    EXPECT_GE(label->height(), 60);
    EXPECT_LE(label->height(), 100);
    EXPECT_TRUE(label->wordWrap());
    // QRect::center() rounds down: for 400 by 300 it is (199, 149), which is (299, 269) on screen
    // for an anchor at (100, 120). A 280 by 60 label then starts at (159, 239).
    const QPoint centre = anchor.mapToGlobal(anchor.rect().center());
    EXPECT_EQ(label->pos(), centre - QPoint(label->width() / 2, label->height() / 2));
    EXPECT_EQ(label->text(), paragraph(QStringLiteral("saved")));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);

    // Stops one unit short of the duration and then adds it, so both an early and a late end would
    // fail.
    clock.advance(1499);
    EXPECT_EQ(toast()->visibleCount(&anchor), 1);
    clock.advance(1);
    EXPECT_EQ(toast()->visibleCount(&anchor), 0);
}

// The application sheet gives the toast its look: a 1-pixel border and
// 10 pixels of padding above and below, 16 beside the text.
TEST_F(ToastTest, ApplicationSheetPadsTheText) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The style sheet belongs to the whole application, so it is kept here and put back at the
    // end. Otherwise the padding would carry over to the tests that run later.
    const QString before = app->styleSheet();
    ASSERT_TRUE(GuiCommon::setAppQss(app, QStringLiteral("QTVelmora.qss")));
    toast()->showToastOnWidget(&anchor, QStringLiteral("saved"), 1500);
    QLabel* label = shown(&anchor);
    ASSERT_NE(label, nullptr);
    const QRect inner = label->contentsRect();
    EXPECT_EQ(inner.left(), 1 + 16);
    EXPECT_EQ(inner.top(), 1 + 10);
    // right() is the last column inside, so the margin is width - 1 - right. With a width of 280
    // and 17 taken on each side, the contents run from 17 to 262, and 279 - 262 = 17.
    EXPECT_EQ(label->width() - 1 - inner.right(), 1 + 16);
    EXPECT_EQ(label->height() - 1 - inner.bottom(), 1 + 10);
    app->setStyleSheet(before);
}

TEST_F(ToastTest, TextOf228PixelsIsLeftAlignedAnd227Centred) {
    // Has the object name of a real toast, so style rules that select by that name apply to it as
    // well. The widths must be measured in the toast's font, as a single pixel decides the
    // alignment here.
    QLabel probe(nullptr, Qt::ToolTip);
    probe.setObjectName(QStringLiteral("toast"));
    const QFontMetrics metrics(probe.font());
    const QString wide = TextOfWidth(metrics, 228);
    const QString narrow = TextOfWidth(metrics, 227);
    ASSERT_FALSE(wide.isEmpty());
    ASSERT_FALSE(narrow.isEmpty());
    // Two anchors are used so that both toasts are on screen at once; on one anchor the second
    // would wait.
    toast()->showToastOnWidget(&anchor, wide, 10);
    toast()->showToastOnWidget(&other, narrow, 10);
    EXPECT_EQ(shown(&anchor)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(shown(&other)->alignment(), Qt::AlignCenter);
}

TEST_F(ToastTest, LongTextIsElidedAt1120PixelsAndMarkupIsShownAsText) {
    const QString longText = QStringLiteral("<b>bold</b> & ") + QString(400, QLatin1Char('x'));
    toast()->showToastOnWidget(&anchor, longText, 100);
    QLabel* label = shown(&anchor);
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    // The raw text is shortened first and escaped afterwards. The other way round, the cut could
    // fall inside an entity such as &amp; and the escapes would count towards the width.
    const QString elided = metrics.elidedText(longText, Qt::ElideRight, 1120);
    EXPECT_TRUE(elided.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(elided), 1120);
    EXPECT_EQ(label->text(), paragraph(elided.toHtmlEscaped()));
    // Spells out the escaped start by hand, so this check does not depend on the same escaping
    // function as the one above.
    EXPECT_TRUE(
        label->text().startsWith(QStringLiteral("<p style=\"line-height:20px\">&lt;b&gt;bold&lt;/b&gt; &amp;")));
    EXPECT_LE(label->height(), 100);
}

TEST_F(ToastTest, OneToastPerAnchorOthersWaitInOrder) {
    toast()->showToastOnWidget(&anchor, QStringLiteral("first"), 1000);
    toast()->showToastOnWidget(&anchor, QStringLiteral("second"), 500);
    toast()->showToastOnWidget(&anchor, QStringLiteral("third"), 500);
    toast()->showToastOnWidget(&other, QStringLiteral("elsewhere"), 1000);
    EXPECT_EQ(toast()->visibleCount(&anchor), 1);
    EXPECT_EQ(toast()->waitingCount(&anchor), 2);
    EXPECT_EQ(toast()->visibleCount(&other), 1);
    EXPECT_EQ(shown(&anchor)->text(), paragraph(QStringLiteral("first")));

    // Both first toasts end at 1000. The second one's time starts only now, so it lasts until 1500
    // and the third until 2000; waiting does not use up a toast's duration.
    clock.advance(1000);
    ASSERT_NE(shown(&anchor), nullptr);
    EXPECT_EQ(shown(&anchor)->text(), paragraph(QStringLiteral("second")));
    const QPoint centre = anchor.mapToGlobal(anchor.rect().center());
    EXPECT_EQ(shown(&anchor)->pos(), centre - QPoint(shown(&anchor)->width() / 2, shown(&anchor)->height() / 2));
    EXPECT_EQ(toast()->visibleCount(&other), 0);
    clock.advance(500);
    EXPECT_EQ(shown(&anchor)->text(), paragraph(QStringLiteral("third")));
    clock.advance(500);
    EXPECT_EQ(toast()->visibleCount(&anchor), 0);
    EXPECT_EQ(toast()->waitingCount(&anchor), 0);
}

TEST_F(ToastTest, WithoutAnchorOrWithANullOneTheToastIsCentredOnThePrimaryScreen) {
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    toast()->showToast(QStringLiteral("no anchor"), 100);
    QLabel* label = shown(nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pos(), centre - QPoint(label->width() / 2, label->height() / 2));
    // A null anchor is the same queue.
    toast()->showToastOnWidget(nullptr, QStringLiteral("null anchor"), 100);
    toast()->enqueueToast(nullptr, QStringLiteral("null keyed"), QString(), 100);
    // The toast shown without an anchor is still on screen, so both later requests have to wait
    // behind it.
    EXPECT_EQ(toast()->waitingCount(nullptr), 2);

    ToastRequest request;
    QPoint topLeft;
    QRect area;
    // Fills both out parameters for a request without an anchor. On a 1920 by 1080 screen at the
    // origin the centre is (959, 539), so a 280 by 60 popup starts at (819, 509).
    request.popupPosition(280, 60, topLeft, area);
    EXPECT_EQ(area, QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(topLeft, centre - QPoint(140, 30));
}

// A window not on screen, never shown or hidden again, gives its toast no
// place: the toast goes to the primary screen's centre, not to the corner
// its stale rectangle names; a child of a shown window is its own place.
TEST_F(ToastTest, AnAnchorNotOnScreenCentresItsToastOnThePrimaryScreen) {
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    QWidget unshown;
    unshown.setGeometry(0, 0, 300, 200);
    QWidget hidden;
    hidden.setGeometry(40, 30, 300, 200);
    hidden.show();
    hidden.hide();
    auto* child = new QWidget(&anchor);
    child->setGeometry(10, 20, 100, 50);
    struct Case {
        QWidget* anchor;
        QPoint centre;
    } cases[] = {{&unshown, centre}, {&hidden, centre}, {child, child->mapToGlobal(child->rect().center())}};
    // The child sits at (10, 20) in an anchor at (100, 120), so its toast is centred on (159, 164)
    // and not on the middle of the window around it.
    for (const Case& c : cases) {
        toast()->showToastOnWidget(c.anchor, QStringLiteral("placed"), 100);
        QLabel* label = shown(c.anchor);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), c.centre - QPoint(label->width() / 2, label->height() / 2));
        clock.advance(100);
    }
}

TEST_F(ToastTest, KeyedToastReplacesTheOneOnScreenWithItsKeyOnly) {
    toast()->enqueueToast(&anchor, QStringLiteral("camera one"), QStringLiteral("CameraUnavailable"), 5000);
    toast()->enqueueToast(&other, QStringLiteral("other key"), QStringLiteral("Else"), 5000);
    toast()->showToastOnWidget(&other, QStringLiteral("unkeyed"), 5000);
    clock.advance(1000);
    // This comes at 1000, when the old toast still has 4000 to go. The new one runs until 6000, so
    // a leftover timer of the old toast, firing at 5000, would be caught by the check at 5999.
    toast()->enqueueToast(&anchor, QStringLiteral("camera two"), QStringLiteral("CameraUnavailable"), 5000);
    EXPECT_EQ(toast()->visibleCount(&anchor), 1);
    EXPECT_EQ(shown(&anchor)->text(), paragraph(QStringLiteral("camera two")));
    EXPECT_EQ(shown(&other)->text(), paragraph(QStringLiteral("other key")));
    // The unkeyed toast still waits, so replacing by key on one anchor does not move the queue of
    // another.
    EXPECT_EQ(toast()->waitingCount(&other), 1);
    // The new one has its full time.
    clock.advance(4999);
    EXPECT_EQ(toast()->visibleCount(&anchor), 1);
    clock.advance(1);
    EXPECT_EQ(toast()->visibleCount(&anchor), 0);
}

TEST_F(ToastTest, KeyedReplacementBringsTheWaitingToastFirstAndQueuesBehindIt) {
    toast()->enqueueToast(&anchor, QStringLiteral("old"), QStringLiteral("K"), 5000);
    toast()->showToastOnWidget(&anchor, QStringLiteral("waiting"), 5000);
    // The old toast with key K leaves the screen at once, but its place goes to the toast already
    // waiting. The new one joins the end of the queue and appears after that toast's full 5000.
    toast()->enqueueToast(&anchor, QStringLiteral("new"), QStringLiteral("K"), 5000);
    EXPECT_EQ(shown(&anchor)->text(), paragraph(QStringLiteral("waiting")));
    EXPECT_EQ(toast()->waitingCount(&anchor), 1);
    clock.advance(5000);
    EXPECT_EQ(shown(&anchor)->text(), paragraph(QStringLiteral("new")));
}

TEST_F(ToastTest, ADestroyedAnchorTakesItsToastsWithIt) {
    auto doomed = std::make_unique<QWidget>();
    doomed->setGeometry(50, 50, 100, 100);
    doomed->show();
    // After the window is destroyed this pointer serves only as a lookup key and must not be
    // dereferenced.
    QWidget* key = doomed.get();
    toast()->showToastOnWidget(key, QStringLiteral("shown"), 1000);
    toast()->showToastOnWidget(key, QStringLiteral("queued 1"), 1000);
    toast()->showToastOnWidget(key, QStringLiteral("queued 2"), 1000);
    toast()->showToastOnWidget(&anchor, QStringLiteral("another window's"), 1000);
    const QPointer<QLabel> label = shown(key);
    ASSERT_FALSE(label.isNull());
    doomed.reset();
    // The QPointer turns null when the label is deleted. No events are processed after the reset,
    // so the label has to go together with the window and not through a later deferred delete.
    EXPECT_TRUE(label.isNull()) << "no toast stays on screen, detached, after its window";
    EXPECT_EQ(toast()->waitingCount(key), 0);
    // A window made later at the same address starts with an empty queue.
    EXPECT_EQ(toast()->visibleCount(key), 0);
    EXPECT_EQ(toast()->visibleCount(&anchor), 1) << "other windows keep theirs";
    // Only the toast on the surviving anchor still has a timer; the one for the destroyed window's
    // toast has to be cancelled as well.
    EXPECT_EQ(clock.activeTimers(), 1);
    clock.advance(1000);
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(ToastTest, ListViewShowsItsToastOverItselfForFifteenHundred) {
    VLListView view(&anchor);
    view.setGeometry(10, 10, 200, 200);
    view.show();
    view.showToast(QStringLiteral("copied"));
    // The toast is registered under the view itself, although the view is a child of the anchor
    // window, so it is counted by the view's address.
    ASSERT_EQ(toast()->visibleCount(&view), 1);
    clock.advance(1499);
    EXPECT_EQ(toast()->visibleCount(&view), 1);
    clock.advance(1);
    EXPECT_EQ(toast()->visibleCount(&view), 0);
}
