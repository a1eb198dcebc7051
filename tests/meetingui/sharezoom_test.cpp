// The viewer's zoom menu: each entry's zoom written into the twelfth field of
// the viewer's configuration while viewing, nothing for the zoom in use, and
// one checked entry.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "meeting/ishareui.h"
#include "meetinguitestenv.h"
#include "tools/sharecontroltoolui.h"

namespace {

struct Viewing : IShareUI {
    bool isControlling() override { return false; }
    int vncState() override { return state; }
    DWORD vncUserId() override { return 9; }
    int state = 2;
};

}  // namespace

TEST(ShareZoom, EachEntryWritesItsZoomIntoTheViewer) {
    const struct {
        int data;
        const char* text;
        int zoom;
    } entries[] = {{0, "200%", 200}, {1, "150%", 150}, {2, "100%", 100}, {3, "75%", 75},
                   {4, "50%", 50},   {5, "25%", 25},   {6, nullptr, 0}};
    MeetingContainer container;
    container.viewing = true;
    Viewing share;
    ShareControlToolUi bar;
    bar.setDataContainer(&container);
    bar.setShareUI(&share);
    EXPECT_EQ(bar.percentBtn()->menu(), bar.zoomMenu());
    EXPECT_EQ(bar.zoomMenu()->objectName(), QStringLiteral("presentMenu"));
    ASSERT_EQ(bar.zoomMenu()->actions().size(), 7);
    EXPECT_TRUE(bar.zoomAction(6)->isChecked());
    for (const auto& e : entries) {
        SCOPED_TRACE(e.data);
        QAction* action = bar.zoomAction(e.data);
        ASSERT_EQ(bar.zoomMenu()->actions().at(e.data), action);
        if (e.text) {
            EXPECT_EQ(action->text(), QLatin1String(e.text));
        }
        container.vncView.config.Field[11] = e.zoom == 100 ? 50 : 100;  // something else in use
        const VNCViewConfig before = container.vncView.config;
        const int writes = container.vncView.writes;
        action->trigger();
        EXPECT_EQ(container.vncView.writes, writes + 1);
        EXPECT_EQ(container.vncView.config.Field[11], e.zoom);
        for (int f = 0; f < 11; ++f) EXPECT_EQ(container.vncView.config.Field[f], before.Field[f]) << f;
        int checked = 0;
        for (QAction* a : bar.zoomMenu()->actions()) checked += a->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(action->isChecked());
    }
}

// The zoom in use, no viewer, or not viewing: only the check mark moves.
TEST(ShareZoom, NothingIsWrittenUnlessItChangesAViewedPicture) {
    const struct {
        const char* name;
        bool viewer;
        int mode;
        int inUse;
        int entry;
    } cases[] = {
        {"the zoom in use", true, 2, 75, 3},
        {"no viewer", false, 2, 100, 0},
        {"not viewing", true, 1, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingContainer container;
        container.viewing = c.viewer;
        container.vncView.config.Field[11] = c.inUse;
        Viewing share;
        share.state = c.mode;
        ShareControlToolUi bar;
        bar.setDataContainer(&container);
        bar.setShareUI(&share);
        bar.zoomAction(c.entry)->trigger();
        EXPECT_EQ(container.vncView.writes, 0);
        EXPECT_EQ(container.vncView.config.Field[11], c.inUse);
        EXPECT_TRUE(bar.zoomAction(c.entry)->isChecked());
        EXPECT_FALSE(bar.zoomAction(6)->isChecked());
    }
}
