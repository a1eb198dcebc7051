// The emoticon grid and popup: the grid's shape and ids from the shipped
// table, the two conversions (picture to token, tokens to pictures) as
// tables of known answers, tooltips by language, and the popup's press.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "chattestenv.h"
#include "database/cvelmoradb.h"
#include "panels/cchatemotion.h"
#include "panels/vlemotiongrid.h"

namespace {

class EmotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        popup.loadEmotions();
    }
    VLEmotionGrid* grid() const { return popup.emotionGrid(); }

    chattest::Languages languages;
    CChatEmotion popup;
};

TEST_F(EmotionTest, GridHoldsTheThirtyFiveInFourRowsOfNine) {
    VLEmotionGrid* g = grid();
    ASSERT_TRUE(g->isLoaded());
    EXPECT_EQ(g->rowCount(), 4);
    EXPECT_EQ(g->columnCount(), 9);
    for (int c = 0; c < 9; ++c) EXPECT_EQ(g->columnWidth(c), 36);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(g->rowHeight(r), 36);
    EXPECT_EQ(9 * 36, g->width());
    int expected = 201;
    for (int k = 0; k < 36; ++k) {
        const int id = g->emotionIdAt(g->model()->index(k / 9, k % 9));
        EXPECT_EQ(id, k < 35 ? expected++ : -1) << "cell " << k;
    }
    EXPECT_EQ(g->emotionIdAt(QModelIndex()), -1);
    EXPECT_EQ(popup.size(), QSize(344, 200));
    // A window of its own (no parent), frameless and on top.
    EXPECT_EQ(static_cast<int>(popup.windowFlags()), 0x40800 | Qt::Window);
    // Loading again adds nothing.
    g->loadEmotions();
    EXPECT_EQ(g->rowCount(), 4);
}

TEST_F(EmotionTest, PictureToToken) {
    const struct {
        const char* path;
        const char* token;
    } cases[] = {
        {":/emotion/image/expression/weix.gif", "/:E6(WEIX)"},
        {":/emotion/image/expression/ku.gif", "/:E4(KU)"},
        {":/emotion/image/expression/huaix.gif", "/:E7(HUAIX)"},
        {":/emotion/image/expression/nope.gif", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(grid()->imageToToken(QString::fromLatin1(c.path)), QLatin1String(c.token));
}

TEST_F(EmotionTest, TokensToHtml) {
    const QString weix = QStringLiteral("<img src=\":/emotion/image/expression/weix.gif\" />");
    const QString ku = QStringLiteral("<img src=\":/emotion/image/expression/ku.gif\" />");
    const struct {
        QString in, out;
    } cases[] = {
        {"/:E6(WEIX)", weix},
        {"a/:E6(WEIX)b/:E4(KU)", "a" + weix + "b" + ku},
        {"/:e6(WEIX)", "/:e6(WEIX)"},
        {"/:E5(ABC)", "abc"},
        {"/:Ex", "/:ex"},
        {"/:E", "/:e"},
        // A digit larger than the token takes in more: first "(" to last ")".
        {"/:E9(WEIX)tail)", weix + "l)"},
        {"/:E9(WE)IX)x", "we)ix"},
        {"/:E6(WEIX", weix},
        // A span that would end inside a surrogate pair takes the whole pair.
        {QStringLiteral("/:E9(a)bcdef") + QString::fromUcs4(U"\U0001F600") + "z", "az"},
        {"plain text", "plain text"},
    };
    for (const auto& c : cases) EXPECT_EQ(grid()->tokensToHtml(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(VLEmotionGrid::tokenCode(QStringLiteral("/:E6(WEIX)")), QStringLiteral("weix"));
}

TEST_F(EmotionTest, TooltipsFollowTheLanguage) {
    QWidget* cell = grid()->cellWidget(1, 4);  // the 14th: 214
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->toolTip(), QStringLiteral("Smile"));
    languages.set(2);
    EXPECT_EQ(cell->toolTip(), QString::fromUtf8("微笑"));
    EXPECT_EQ(VLEmotionGrid::tooltipFor(999), QString());
}

TEST_F(EmotionTest, PressSelectsTheCellsIdAndFocusLossHides) {
    QSignalSpy selected(&popup, &CChatEmotion::selected);
    popup.show();
    const QRect cell = grid()->visualRect(grid()->model()->index(1, 4));
    QTest::mousePress(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 214);
    EXPECT_EQ(selected[0][1].toString(), QStringLiteral("default"));
    QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&popup, &out);
    EXPECT_FALSE(popup.isVisible());
}

}  // namespace
