// The annotation toolbar: the twelve colours as written to each target, what
// showing it for a target reads back and marks, line and colour choices, the
// popups' places, and tool choices reaching the whiteboard tabs after the
// component.
#include "tools/marktoolbar.h"

#include <QLabel>
#include <QPushButton>

#include "fakewhiteboard.h"
#include "meetinguifixture.h"
#include "panels/tabwhiteboardform.h"
#include "tools/colorchooseui.h"
#include "tools/linechooseui.h"
#include "tools/markcolors.h"
#include "widgets/vlpushbutton.h"

namespace {

const QStringList kToolButtons = {"dragBtn", "penBtn", "highlighterBtn", "selectBtn", "eraserBtn"};

class MarkToolBarTest : public ::testing::Test {
protected:
    void SetUp() override { bar.setDataContainer(&container); }
    // The tool buttons that carry their selected sheet.
    QStringList selectedTools() const {
        QStringList out;
        for (const QString& name : kToolButtons) {
            auto* b = bar.findChild<QPushButton*>(name);
            if (b && b->styleSheet() == MarkToolBar::toolSheet(name, true)) out << name;
        }
        return out;
    }
    // The ticked width (1-6) and style (0-4), -1 for none.
    std::pair<int, int> ticks() const {
        int width = -1;
        int style = -1;
        for (int w = 1; w <= 6; ++w)
            if (!bar.lineChooser()->widthMark(w)->isHidden()) width = w;
        for (int s = 0; s <= 4; ++s)
            if (!bar.lineChooser()->styleMark(s)->isHidden()) style = s;
        return {width, style};
    }

    BoardContainer container;
    MarkToolBar bar;
};

}  // namespace

TEST(MarkColors, TheTwelveColoursAndTheirIndices) {
    const struct {
        int index;
        uint32_t bgr;
        const char* rgb;
    } table[] = {
        {1, 0x000000FF, "#ff0000"},  {2, 0x00CC6600, "#0066cc"},  {3, 0x00009900, "#009900"},
        {4, 0x00FF00FF, "#ff00ff"},  {5, 0x000099CC, "#cc9900"},  {6, 0x00FFFF33, "#33ffff"},
        {7, 0x00000000, "#000000"},  {8, 0x00000066, "#660000"},  {9, 0x000066FF, "#ff6600"},
        {10, 0x0000FF54, "#54ff00"}, {11, 0x00FFFFFF, "#ffffff"}, {12, 0x0000FFF6, "#f6ff00"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(markcolors::kMarkColors[row.index], row.bgr) << row.index;
        EXPECT_EQ(markcolors::indexOfColor(row.bgr), row.index);
        const QColor c(int(row.bgr & 0xFF), int((row.bgr >> 8) & 0xFF), int((row.bgr >> 16) & 0xFF));
        EXPECT_EQ(c.name(), QLatin1String(row.rgb)) << row.index;
    }
    EXPECT_EQ(markcolors::indexOfColor(0x00123456), 0);
}

// Each colour button writes its colour with the current board (whiteboard)
// or alone (screen annotation), and the toolbar shows its icon.
TEST_F(MarkToolBarTest, EachColourButtonWritesItsColourToTheTarget) {
    container.board.current = 4;
    for (int target : {0, 1}) {
        SCOPED_TRACE(target);
        bar.showForTarget(target);
        for (int i = 1; i <= 12; ++i) {
            container.board.log.clear();
            container.paint.log.clear();
            bar.on_colorBtn_clicked();
            ASSERT_TRUE(bar.colorChooser()->isVisible());
            QSignalSpy chosen(bar.colorChooser(), &ColorChooseUI::colorChange_signal);
            bar.colorChooser()->colorButton(i)->click();
            const QString value = QStringLiteral("0x%1").arg(markcolors::kMarkColors[i], 8, 16, QLatin1Char('0'));
            if (target == 0) {
                EXPECT_EQ(container.board.log, QStringList({"SetColor 4 " + value}));
                EXPECT_TRUE(container.paint.log.isEmpty());
            } else {
                EXPECT_EQ(container.paint.log, QStringList({"SetColor " + value}));
                EXPECT_TRUE(container.board.log.isEmpty());
            }
            ASSERT_EQ(chosen.count(), 1);
            EXPECT_EQ(chosen.at(0).at(0).toInt(), i);
            EXPECT_FALSE(bar.colorChooser()->isVisible());
            EXPECT_EQ(bar.colorBtn()->qssState(), i);
        }
    }
    // Outside 1-12 nothing is written or said.
    QSignalSpy chosen(bar.colorChooser(), &ColorChooseUI::colorChange_signal);
    container.paint.log.clear();
    for (int bad : {0, 13, -1}) bar.colorChooser()->applyColor(bad);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(container.paint.log.isEmpty());
}

// Shown for a target, the toolbar marks what that component holds.
TEST_F(MarkToolBarTest, ShowingForATargetReadsItsStateBack) {
    struct Case {
        const char* name;
        int target;
        bool component;
        DWORD tool;
        DWORD colour;
        int width;
        int style;
        QStringList selected;
        int colourState;
        std::pair<int, int> ticked;
    };
    const Case cases[] = {
        {"whiteboard", 0, true, WB_TOOL_HIGHLIGHTER, 0x000066FF, 3, 2, {"highlighterBtn"}, 9, {3, 2}},
        {"screen annotation", 1, true, WB_TOOL_ERASER, 0x00FFFFFF, 6, 4, {"eraserBtn"}, 11, {6, 4}},
        {"values outside the marks", 1, true, 99, 0x00123456, 9, 7, {}, 0, {-1, -1}},
        {"no component: the pen in black", 0, false, WB_TOOL_DRAG, 0x00FFFFFF, 6, 4, {"penBtn"}, 7, {1, 0}},
        {"no target", 2, true, WB_TOOL_DRAG, 0x00FFFFFF, 6, 4, {"penBtn"}, 7, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.withBoard = container.withPaint = c.component;
        container.board.current = 2;
        for (auto* fake : {&container.board.tool, &container.paint.tool}) *fake = c.tool;
        container.board.colour = container.paint.colour = c.colour;
        container.board.width = container.paint.width = c.width;
        container.board.style = container.paint.style = c.style;
        bar.showForTarget(c.target);
        EXPECT_TRUE(bar.isVisible());
        EXPECT_EQ(bar.target(), c.target);
        EXPECT_EQ(bar.lineChooser()->target(), c.target);
        EXPECT_EQ(bar.colorChooser()->target(), c.target);
        EXPECT_EQ(selectedTools(), c.selected);
        EXPECT_EQ(bar.colorBtn()->qssState(), c.colourState);
        EXPECT_EQ(ticks(), c.ticked);
        bar.hideAll();
    }
}

// A new toolbar marks the pen, width 1 and a solid line, and writes nothing
// anywhere while it serves no target; tools are still announced.
TEST_F(MarkToolBarTest, ANewToolbarWritesNothingButStillMarks) {
    EXPECT_EQ(selectedTools(), QStringList({"penBtn"}));
    EXPECT_EQ(bar.colorBtn()->qssState(), 0);
    EXPECT_EQ(ticks(), std::make_pair(1, 0));
    QSignalSpy tools(&bar, &MarkToolBar::on_markTool_clicked);
    bar.toolButton(WB_TOOL_SELECT)->click();
    bar.lineChooser()->widthButton(5)->click();
    bar.colorChooser()->colorButton(3)->click();
    EXPECT_TRUE(container.board.log.isEmpty());
    EXPECT_TRUE(container.paint.log.isEmpty());
    ASSERT_EQ(tools.count(), 1);
    EXPECT_EQ(tools.at(0).at(0).toUInt(), WB_TOOL_SELECT);
    EXPECT_EQ(selectedTools(), QStringList({"selectBtn"}));
    EXPECT_EQ(ticks(), std::make_pair(5, 0));
    EXPECT_EQ(bar.colorBtn()->qssState(), 3);
}

// Each tool button writes its code to the target and marks only itself.
TEST_F(MarkToolBarTest, ToolButtonsWriteTheirCodes) {
    const struct {
        const char* button;
        DWORD code;
    } tools[] = {{"selectBtn", 1}, {"eraserBtn", 2}, {"penBtn", 7}, {"highlighterBtn", 8}, {"dragBtn", 19}};
    container.board.current = 3;
    bar.showForTarget(0);
    bar.setDragBtnEnabled(true);
    for (const auto& t : tools) {
        container.board.log.clear();
        bar.findChild<QPushButton*>(QLatin1String(t.button))->click();
        EXPECT_EQ(container.board.log, QStringList({QStringLiteral("SetTool 3 %1").arg(t.code)})) << t.button;
        EXPECT_EQ(selectedTools(), QStringList({QLatin1String(t.button)}));
    }
    // A disabled drag button does nothing.
    bar.setDragBtnEnabled(false);
    container.board.log.clear();
    bar.toolButton(WB_TOOL_DRAG)->click();
    EXPECT_TRUE(container.board.log.isEmpty());
    EXPECT_TRUE(MarkToolBar::toolSheet("dragBtn", false)
                    .contains("dragBtn:!enabled { image: url(:/new/prefix1/image/skin/MarkToolBar_DragHot.png)"));
}

// Width and style go to the target and move the tick; the chooser stays.
TEST_F(MarkToolBarTest, LineChoicesWriteAndMoveTheTick) {
    bar.showForTarget(1);
    bar.on_lineBtn_clicked();
    bar.lineChooser()->widthButton(4)->click();
    bar.lineChooser()->styleButton(3)->click();
    EXPECT_EQ(container.paint.log, QStringList({"SetLineWidth 4", "SetLineStyle 3"}));
    EXPECT_EQ(ticks(), std::make_pair(4, 3));
    EXPECT_TRUE(bar.lineChooser()->isVisible());
    container.board.current = 6;
    bar.showForTarget(0);
    bar.lineChooser()->widthButton(2)->click();
    EXPECT_EQ(container.board.log.last(), QStringLiteral("SetLineWidth 6 2"));
}

// The popups stand right-aligned one pixel below the toolbar; the colour
// button toggles its chooser, the line button only shows its own.
TEST_F(MarkToolBarTest, PopupsOpenBelowTheToolbar) {
    bar.move(300, 200);
    bar.showForTarget(0);
    bar.on_lineBtn_clicked();
    bar.on_lineBtn_clicked();
    EXPECT_TRUE(bar.lineChooser()->isVisible());
    EXPECT_EQ(bar.lineChooser()->pos(),
              QPoint(bar.x() + bar.width() - bar.lineChooser()->width(), bar.y() + bar.height() + 1));
    bar.on_colorBtn_clicked();
    EXPECT_TRUE(bar.colorChooser()->isVisible());
    EXPECT_EQ(bar.colorChooser()->pos(),
              QPoint(bar.x() + bar.width() - bar.colorChooser()->width(), bar.y() + bar.height() + 1));
    bar.on_colorBtn_clicked();
    EXPECT_FALSE(bar.colorChooser()->isVisible());
    bar.hideAll();
    EXPECT_FALSE(bar.lineChooser()->isVisible());
    EXPECT_FALSE(bar.isVisible());
}

// A tool choice reaches the tabs after the component has it.
TEST_F(MarkToolBarTest, ToolsReachTheTabsAfterTheComponent) {
    TabWhiteBoardForm tabs;
    tabs.setDataContainer(&container);
    tabs.addBtnClicked();
    tabs.addBtnClicked();
    ASSERT_EQ(tabs.tabs().size(), 2);
    tabs.followMarkTools(&bar);
    bar.showForTarget(0);
    container.board.log.clear();
    bar.toolButton(WB_TOOL_HIGHLIGHTER)->click();
    EXPECT_EQ(container.board.log, QStringList({"SetTool 2 8", "SetTool 1 8", "SetTool 2 8"}));
    EXPECT_EQ(tabs.currentTool(), WB_TOOL_HIGHLIGHTER);
}
