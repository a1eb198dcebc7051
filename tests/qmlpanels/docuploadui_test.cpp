// The upload dialog: the bar never moves back, a finish fills it, closing
// while uploading asks first (confirm cancels once, the second button keeps
// it), a failure tells the error and then closes, and before any task a
// close succeeds at once.
#include "panels/qml/docuploadui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include "eventwait.h"
#include "shell/vlerrormessage.h"
#include "widgets/meessageboxcell.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"

namespace {

// Polls the top-level widgets until a message box is visible and returns null if none appears in
// time. Should several be visible, the last one in Qt's list is returned.
MeessageBoxCell* ShownBox() {
    MeessageBoxCell* box = nullptr;
    testsupport::WaitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* cell = qobject_cast<MeessageBoxCell*>(w);
                if (cell != nullptr && cell->isVisible()) box = cell;
            }
            return box != nullptr;
        },
        5000);
    return box;
}

class DocUploadUITest : public ::testing::Test {
protected:
    // A task with a nonzero id puts the dialog into its uploading state. The tags in the name and
    // the size of 2048 bytes are what the label checks rely on, the size being shown as 2.00 KB.
    void SetUp() override {
        DocUploadTask task;
        task.taskId = 3;
        DocImpl::setField(task.item.FileName, 64, "<i>plan</i>");
        task.item.FileSize = 2048;
        ui.setTask(task);
        ui.show();
    }
    // Closes questions a test left open and clears deferred deletions, so the next test's ShownBox
    // cannot pick up an old box.
    void TearDown() override {
        MessageboxManage::getInstance()->closeAll();
        testsupport::FlushDeferredDeletes();
    }
    DocUploadUI ui;
};

TEST_F(DocUploadUITest, TheBarNeverMovesBackAndAFinishFillsIt) {
    EXPECT_EQ(QStringLiteral("<i>plan</i>"), ui.nameLabel()->text());
    EXPECT_EQ(Qt::PlainText, ui.nameLabel()->textFormat());
    EXPECT_EQ(QStringLiteral("2.00 KB"), ui.sizeLabel()->text());
    EXPECT_EQ(QStringLiteral("上传中..."), ui.stateLabel()->text());
    // Pairs of reported and shown percent: after 30, a late 20 leaves the bar at 30, and 50 moves
    // it on.
    const int steps[][2] = {{30, 30}, {20, 30}, {50, 50}};
    for (const auto& s : steps) {
        ui.process(s[0]);
        EXPECT_EQ(s[1], ui.progressBar()->value()) << s[0];
    }
    ui.finished();
    EXPECT_EQ(100, ui.progressBar()->value());
    EXPECT_EQ(QStringLiteral("上传成功"), ui.stateLabel()->text());
    // Once finished there is nothing to cancel, so the same close that asks during an upload now
    // hides the dialog directly.
    ui.close();
    EXPECT_FALSE(ui.isVisible());
}

TEST_F(DocUploadUITest, ClosingWhileUploadingAsksFirst) {
    QSignalSpy cancelled(&ui, &DocUploadUI::cancelUpload);
    // The close is refused while the upload runs, and the question is opened in its place.
    ui.close();
    EXPECT_TRUE(ui.isVisible());
    MeessageBoxCell* box = ShownBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(QStringLiteral("文件正在上传，确认取消上传吗？"), box->text());
    ui.close();  // a second request while the question is open
    EXPECT_TRUE(ui.isVisible());
    box->noButton()->click();
    // Removes the answered box, so the next ShownBox returns the new question.
    testsupport::FlushDeferredDeletes();
    EXPECT_TRUE(ui.isVisible());
    EXPECT_EQ(0, cancelled.count());

    ui.close();
    box = ShownBox();
    ASSERT_NE(nullptr, box);
    box->yesButton()->click();
    EXPECT_FALSE(ui.isVisible());
    // The spy covers both rounds: the first added nothing and the second sent one cancel.
    EXPECT_EQ(1, cancelled.count());
}

TEST_F(DocUploadUITest, AFinishDuringTheQuestionLetsTheSecondButtonClose) {
    QSignalSpy cancelled(&ui, &DocUploadUI::cancelUpload);
    ui.close();
    MeessageBoxCell* box = ShownBox();
    ASSERT_NE(nullptr, box);
    // The upload ends while the question is still open. The second button normally keeps the
    // dialog for the running upload; now it closes it, and no cancel is sent.
    ui.finished();
    box->noButton()->click();
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(0, cancelled.count());
}

TEST_F(DocUploadUITest, AFailureTellsTheErrorAndThenCloses) {
    ui.failed(9);
    EXPECT_EQ(QStringLiteral("上传失败"), ui.stateLabel()->text());
    MeessageBoxCell* box = ShownBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(9), box->text());
    // Acknowledging the error closes the dialog without asking about a cancel, since the upload is
    // already over.
    box->yesButton()->click();
    EXPECT_FALSE(ui.isVisible());
}

// Uses no fixture, because DocUploadUITest would set a task. The return value of close tells that
// the request was accepted.
TEST(DocUploadUIStartTest, WithoutATaskACloseSucceedsAtOnce) {
    DocUploadUI ui;
    EXPECT_EQ(DocUploadUI::NoUpload, ui.uploadState());
    EXPECT_TRUE(ui.stateLabel()->text().isEmpty());
    ui.show();
    EXPECT_TRUE(ui.close());
    EXPECT_FALSE(ui.isVisible());
    EXPECT_EQ(QSize(360, 200), ui.size());
    EXPECT_TRUE(ui.windowFlags().testFlag(Qt::FramelessWindowHint));
}

}  // namespace
