// The share window: the title bar alone, one video (200 x 163, layout 3) or a
// column (200 x 652, layout 4); the view survives closing; without a video
// area only the title bar shows; in a Bramble meeting it closes instead.
#include <gtest/gtest.h>

#include "devices/meetingstator.h"
#include "meetinguitestenv.h"
#include "panels/sharelistform.h"
#include "video/cmultivideoui.h"
#include "widgets/vlpushbutton.h"

namespace {

// The three buttons' looks, min, one, more.
std::vector<int> looks(const ShareListForm& form) {
    return {form.minBtn()->qssState(), form.oneBtn()->qssState(), form.moreBtn()->qssState()};
}

class ShareListTest : public ::testing::Test {
protected:
    void SetUp() override { MeetingStator::getInstance()->reset(); }
    void TearDown() override { MeetingStator::getInstance()->reset(); }
};

}  // namespace

TEST_F(ShareListTest, ButtonsChooseTheView) {
    struct Step {
        const char* name;
        void (ShareListForm::*click)();
        int view;
        int layout;
        bool videosShown;
        QSize videoSize;
        std::vector<int> looks;
    };
    const Step steps[] = {
        {"one", &ShareListForm::SlotClickBtnOne, 1, 3, true, QSize(200, 163), {0, 1, 0}},
        {"one again: nothing", &ShareListForm::SlotClickBtnOne, 1, 3, true, QSize(200, 163), {0, 1, 0}},
        {"more", &ShareListForm::SlotClickBtnMore, 2, 4, true, QSize(200, 652), {0, 0, 1}},
        {"min", &ShareListForm::SlotClickBtnMin, 0, 1, false, QSize(200, 652), {1, 0, 0}},
    };
    CMultiVideoUI area;
    ShareListForm form;
    EXPECT_EQ(form.layoutMode(), 1);
    EXPECT_EQ(form.viewMode(), 3);
    EXPECT_EQ(looks(form), std::vector<int>({0, 0, 0}));
    form.setVideoUi(&area);
    form.showShareList();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.viewMode(), 0);  // a fresh window opens with its title bar only
    EXPECT_TRUE(form.videoWidget()->isHidden());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        (form.*s.click)();
        EXPECT_EQ(form.viewMode(), s.view);
        EXPECT_EQ(form.layoutMode(), s.layout);
        EXPECT_EQ(!form.videoWidget()->isHidden(), s.videosShown);
        if (s.videosShown) {
            EXPECT_EQ(form.videoWidget()->size(), s.videoSize);
            EXPECT_EQ(area.layoutMode(), s.layout);
            EXPECT_TRUE(form.isAncestorOf(&area));
        }
        EXPECT_EQ(looks(form), s.looks);
    }
    // The area goes back to whoever takes it, not with the window.
    area.setParent(nullptr);
}

// Chosen "more", closed, shown again: "more" again, with the area back in.
TEST_F(ShareListTest, TheViewSurvivesClosing) {
    CMultiVideoUI area;
    {
        ShareListForm form;
        form.setVideoUi(&area);
        form.showShareList();
        form.SlotClickBtnMore();
        form.close();
        area.setParent(nullptr);  // the meeting window had it meanwhile
        form.showShareList();
        EXPECT_EQ(form.viewMode(), 2);
        EXPECT_EQ(form.layoutMode(), 4);
        EXPECT_TRUE(form.isAncestorOf(&area));
        EXPECT_EQ(form.videoWidget()->size(), QSize(200, 652));
    }
    // The window's end leaves the area alone.
    EXPECT_EQ(area.parent(), nullptr);
}

TEST_F(ShareListTest, WithoutVideosOnlyTheTitleBarShows) {
    ShareListForm form;
    form.showShareList();
    form.SlotClickBtnOne();
    form.SlotClickBtnMore();
    EXPECT_EQ(form.viewMode(), 3);
    EXPECT_EQ(form.layoutMode(), 1);
    form.SlotClickBtnMin();
    EXPECT_EQ(form.viewMode(), 0);
    EXPECT_TRUE(form.videoWidget()->isHidden());
    EXPECT_EQ(form.layoutMode(), 1);
}

TEST_F(ShareListTest, ABrambleMeetingClosesIt) {
    ShareListForm form;
    form.show();
    MeetingStator::getInstance()->setR7Control(42);
    MeetingStator::getInstance()->setR7Meeting(42);
    ASSERT_TRUE(MeetingStator::getInstance()->isR7Meeting());
    form.showShareList();
    EXPECT_FALSE(form.isVisible());
}
