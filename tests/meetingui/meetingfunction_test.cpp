// The checks before recording or sharing a screen: a screen's size in
// physical pixels (cut toward zero), the 1920 x 1080 limit, the fallback to
// the primary screen, and the refusal toast without a meeting window.
#include "panels/qml/meetingfunction.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>

#include "shell/meetingscreens.h"
#include "widgets/vltoast.h"

namespace {

class MeetingFunctionTest : public ::testing::Test {
protected:
    void TearDown() override {
        MeetingScreens::setScreensOverride({}, 0);
        MeetingScreens::setRatiosOverride({});
    }
    static void oneScreen(const QSize& size, qreal ratio) {
        MeetingScreens::setScreensOverride({QRect(QPoint(0, 0), size)}, 0);
        MeetingScreens::setRatiosOverride({ratio});
    }
    static QStringList unanchoredToasts() {
        QStringList out;
        for (QLabel* label : VLToast::getInstance()->visibleLabels(nullptr)) {
            QTextDocument doc;
            doc.setHtml(label->text());
            out << doc.toPlainText();
        }
        return out;
    }
};

// Known sizes: each side times the ratio in double precision, cut toward
// zero; at most 1920 by 1080 passes.
TEST_F(MeetingFunctionTest, PhysicalSizeAndLimit) {
    struct Case {
        QSize geometry;
        qreal ratio;
        QSize physical;
        bool accepted;
    } cases[] = {
        {{1920, 1080}, 1.0, {1920, 1080}, true},  {{1921, 1080}, 1.0, {1921, 1080}, false},
        {{1920, 1081}, 1.0, {1920, 1081}, false}, {{1280, 720}, 1.5, {1920, 1080}, true},
        {{1280, 720}, 2.0, {2560, 1440}, false},  {{1281, 720}, 1.5, {1921, 1080}, false},
        {{1536, 864}, 1.25, {1920, 1080}, true},  {{1366, 768}, 1.0, {1366, 768}, true},
        {{1097, 617}, 1.75, {1919, 1079}, true},
    };
    MeetingFunction checks;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2@%3").arg(c.geometry.width()).arg(c.geometry.height()).arg(c.ratio).toStdString());
        EXPECT_EQ(MeetingFunction::physicalSize(c.geometry, c.ratio), c.physical);
        oneScreen(c.geometry, c.ratio);
        EXPECT_EQ(MeetingFunction::screenPhysicalSize(0), c.physical);
        EXPECT_EQ(checks.checkShareResolution(0), c.accepted);
        EXPECT_EQ(checks.checkRecordResolution(0), c.accepted);
    }
}

// An index naming no screen measures the primary one (here the second).
TEST_F(MeetingFunctionTest, UnknownIndexChecksThePrimaryScreen) {
    MeetingScreens::setScreensOverride({QRect(0, 0, 2560, 1440), QRect(2560, 0, 1920, 1080)}, 1);
    MeetingScreens::setRatiosOverride({1.0, 1.0});
    MeetingFunction checks;
    EXPECT_EQ(MeetingFunction::screenPhysicalSize(0), QSize(2560, 1440));
    for (int index : {-1, 2, 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(MeetingFunction::screenPhysicalSize(index), QSize(1920, 1080));
        EXPECT_TRUE(checks.checkShareResolution(index));
    }
    EXPECT_FALSE(checks.checkShareResolution(0));
}

// Without a meeting window the refusal still shows, without anchor, with the
// check's own text.
TEST_F(MeetingFunctionTest, RefusalToastWithoutMeetingWindow) {
    oneScreen({2560, 1440}, 1.0);
    MeetingFunction checks;
    VLToast* toasts = VLToast::getInstance();
    const int before = toasts->visibleCount(nullptr) + toasts->waitingCount(nullptr);
    EXPECT_FALSE(checks.checkRecordResolution(0));
    EXPECT_EQ(toasts->visibleCount(nullptr) + toasts->waitingCount(nullptr), before + 1);
    const QStringList shown = unanchoredToasts();
    ASSERT_FALSE(shown.isEmpty());
    if (before == 0) {
        EXPECT_TRUE(shown.first().contains(QStringLiteral("1080P"))) << shown.first().toStdString();
    }
}

}  // namespace
