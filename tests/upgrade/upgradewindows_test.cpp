// The upgrade windows offscreen: every way of declining counts once, a
// mandatory update quits instead, the do-not-prompt box shows and stores its
// state, the bar follows the current request, and the menu dialog's
// version text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "../support/topsidestub.h"
#include "database/cvelmoradb.h"
#include "database/upgradetable.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/singletonreciver.h"
#include "support/eventwait.h"
#include "upgrade/downloadprogresswdt.h"
#include "upgrade/updatewdt.h"
#include "upgrade/upgradepromptwdt.h"
#include "upgrade/upgradequit.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

// Drives the prompt, the download progress window and the menu dialog directly, with no server:
// signals emitted on the shared singletonReciver stand in for the check and the download. The
// fixture watches two outcomes, the cancel signal through a spy and the quit handler through a
// counter, and the closing tests compare both after each way out. The relay, quit handler, check
// starter, TopSide and application style sheet outlive a single test, so handlers that point at a
// test's own objects have to be taken back before those objects go.
class UpgradeWindows : public ::testing::Test {
protected:
    // The handler replaces quitting by a count, so a mandatory decline can be tested without
    // ending the test program. The offer is stored before a window exists because the prompt test
    // expects its version and notes in the widgets.
    void SetUp() override {
        upgradequit::setHandler([this] { ++quits; });
        UpgradeData data;
        data.versionNum = "2.0.1";
        data.explains = "What is new";
        singletonReciver::getInstance()->setUpgradeData(data);
    }
    // The handler captures this fixture, so it is removed before the fixture is destroyed; the
    // mandatory flag lives in the singleton and would otherwise reach the next test.
    void TearDown() override {
        upgradequit::setHandler({});
        singletonReciver::getInstance()->setMustUpdate(false);
    }
    int quits = 0;
    // Connected while the fixture is constructed, so it collects signals over the whole test; the
    // loops clear it before each case.
    QSignalSpy cancels{singletonReciver::getInstance(), &singletonReciver::sgl_upgradeCancelBtnClk};
};

// One row type serves both windows because decline takes a plain QWidget. The lambdas cast it down
// unchecked, so a row may only be run on the window class its own table was written for.
struct Way {
    const char* name;
    std::function<void(QWidget*)> decline;
};

// Four ways, each tried as advised and as mandatory, make eight runs. Advised must give one cancel
// and no quit; mandatory must give no cancel and one quit.
TEST_F(UpgradeWindows, EveryWayOfDecliningThePromptCountsOnce) {
    const Way ways[] = {
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"Cancel", [](QWidget* w) { static_cast<upgradePromptWdt*>(w)->cancelButton()->click(); }},
        {"exit button",
         [](QWidget* w) {
             QTest::mouseClick(static_cast<upgradePromptWdt*>(w)->titleBar()->exitButton(), Qt::LeftButton);
         }},
        {"system close", [](QWidget* w) { w->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (bool must : {false, true}) {
            // Set before the window is built, so the window finds the right value whether it looks
            // at construction or at closing.
            singletonReciver::getInstance()->setMustUpdate(must);
            cancels.clear();
            quits = 0;
            upgradePromptWdt prompt;
            prompt.show();
            // Escape and the mouse click are sent as input events, so the window has to be on
            // screen first.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
            way.decline(&prompt);
            // Runs whatever the decline posted, so that a delayed second count would show in the
            // checks below.
            QCoreApplication::processEvents();
            // Closing again after the decline is not a second one.
            prompt.close();
            EXPECT_EQ(must ? 0 : 1, cancels.size()) << (must ? "mandatory" : "advised");
            EXPECT_EQ(must ? 1 : 0, quits) << (must ? "mandatory" : "advised");
            // Visibility is checked only for the advised case: here a mandatory decline merely
            // raises the counter, where the program would end.
            if (!must) {
                EXPECT_FALSE(prompt.isVisible());
            }
        }
    }
}

// The same counts for the progress window. Its rows use click() and close(), which act directly on
// the widgets, so there is no wait for exposure as in the prompt's test.
TEST_F(UpgradeWindows, EveryWayOfLeavingTheProgressWindowCountsOnce) {
    const Way ways[] = {
        {"Cancel", [](QWidget* w) { static_cast<downloadProgressWdt*>(w)->cancelButton()->click(); }},
        {"exit button", [](QWidget* w) { static_cast<downloadProgressWdt*>(w)->exitButton()->click(); }},
        {"system close", [](QWidget* w) { w->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (bool must : {false, true}) {
            singletonReciver::getInstance()->setMustUpdate(must);
            cancels.clear();
            quits = 0;
            downloadProgressWdt progress;
            progress.show();
            way.decline(&progress);
            progress.close();
            EXPECT_EQ(must ? 0 : 1, cancels.size());
            EXPECT_EQ(must ? 1 : 0, quits);
        }
    }
}

TEST_F(UpgradeWindows, PromptShowsTheOfferAndTheStoredBox) {
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    UpgradeTable* table = UpgradeTable::getInstance();
    struct Case {
        const char* lastNoPrompt;
        bool promptFlag;
        bool ticked;
    };
    // The box is ticked only when both stored values agree: the version equals the offered 2.0.1
    // and the flag is on. The second row fails on the flag, the third on the version.
    for (const Case& c : {Case{"2.0.1", true, true}, Case{"2.0.1", false, false}, Case{"1.0", true, false}}) {
        SCOPED_TRACE(std::string(c.lastNoPrompt) + (c.promptFlag ? " on" : " off"));
        ASSERT_TRUE(table->setLastNoPromptVersion(QString::fromLatin1(c.lastNoPrompt)));
        ASSERT_TRUE(table->setPromptUpgrade(c.promptFlag));
        upgradePromptWdt prompt;
        prompt.show();
        EXPECT_EQ(c.ticked, prompt.noPromptBox()->isChecked());
        EXPECT_TRUE(prompt.versionLabel()->text().endsWith(QStringLiteral("2.0.1")));
        EXPECT_EQ(QStringLiteral("What is new"), prompt.notes()->toPlainText());
        prompt.setCloseAsCancel(false);
    }
    // Ticking it off stores "prompt again" for this version.
    upgradePromptWdt prompt;
    // The table is written after this prompt was constructed and the box is still expected ticked,
    // so the stored state has to be read when the window is shown, not in the constructor.
    ASSERT_TRUE(table->setLastNoPromptVersion("2.0.1"));
    ASSERT_TRUE(table->setPromptUpgrade(true));
    prompt.show();
    ASSERT_TRUE(prompt.noPromptBox()->isChecked());
    // click() acts as the user does and emits clicked; setChecked(false) would not emit that
    // signal.
    prompt.noPromptBox()->click();
    // Starts as the opposite of the expected value, so the check below passes only if the table
    // really wrote false.
    bool flag = true;
    QString version;
    ASSERT_TRUE(table->promptUpgrade(flag));
    ASSERT_TRUE(table->lastNoPromptVersion(version));
    EXPECT_FALSE(flag);
    EXPECT_EQ(QStringLiteral("2.0.1"), version);
    prompt.setCloseAsCancel(false);
}

// Each emit is followed at once by a check with no event loop between, so the window has to take
// the progress signal synchronously.
TEST_F(UpgradeWindows, TheBarFollowsTheCurrentRequest) {
    downloadProgressWdt progress;
    progress.show();
    singletonReciver* relay = singletonReciver::getInstance();
    emit relay->sgl_downloadProgress(0, 100);
    EXPECT_EQ(0, progress.progressBar()->value());
    emit relay->sgl_downloadProgress(1000000, 2000000);
    EXPECT_EQ(2000000, progress.progressBar()->maximum());
    EXPECT_EQ(1000000, progress.progressBar()->value());
    // A resumed request counts its missing part from 0.
    emit relay->sgl_downloadProgress(0, 1000000);
    // The maximum goes down from 2000000 to 1000000, so the bar has to adopt the total of each
    // signal rather than keep the largest seen.
    EXPECT_EQ(1000000, progress.progressBar()->maximum());
    EXPECT_EQ(0, progress.progressBar()->value());
    // 6000000000 does not fit the int range of QProgressBar (2147483647 at most). Only value
    // against maximum is compared, which leaves the scaling free but demands a full bar.
    emit relay->sgl_downloadProgress(6000000000LL, 6000000000LL);
    EXPECT_EQ(progress.progressBar()->maximum(), progress.progressBar()->value());
    progress.setCloseAsCancel(false);
}

TEST(UpdateDialog, VersionForDisplay) {
    struct Case {
        const char* version;
        const char* shown;
    };
    for (const Case& c : {Case{"1.2.3.4", "1.2.3"}, Case{"7", "7"}, Case{"2.0", "2"}, Case{"", ""}, Case{"1.", "1"}}) {
        EXPECT_EQ(QString::fromLatin1(c.shown), updateWdt::displayVersion(QString::fromLatin1(c.version))) << c.version;
    }
}

TEST(UpdateDialog, UpgradeWaitsForTheEndOfTheCheck) {
    int checks = 0;
    for (bool noNeed : {true, false}) {
        updateWdt::setCheckStarter([&checks, noNeed] {
            ++checks;
            // The zero timer fires only once an event loop runs, so the click itself has to run
            // one for the check to end. noNeed is copied because the inner lambda runs after the
            // starter returned.
            QTimer::singleShot(0, [noNeed] { emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(noNeed); });
        });
        updateWdt dialog;
        dialog.show();
        dialog.upgradeButton()->click();  // returns once the check has ended
        EXPECT_FALSE(dialog.isVisible());
    }
    // A check that ends before its loop runs does not leave it waiting.
    updateWdt::setCheckStarter([&checks] {
        ++checks;
        emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(false);
    });
    updateWdt dialog;
    dialog.upgradeButton()->click();
    // Two checks that ended later, from the loop, and one that ended inside the starter.
    EXPECT_EQ(3, checks);
    // The starter refers to the local counter, so it must not outlive this test.
    updateWdt::setCheckStarter({});
}

// At file scope because the local class below cannot use the test's local variables. Holds title,
// text and button of the last box, or nothing.
QStringList g_blockingBox;

// The menu's check answers "up to date" in the program's blocking box, with
// its button text; a check that found an update, or failed, says nothing.
TEST(UpdateDialog, UpToDateAnswerUsesTheBlockingBox) {
    struct BlockingBox : TopSideStub {
        void execMessageBox(const QString& title, const QString& text, const QString& button) override {
            g_blockingBox = QStringList{title, text, button};
        }
    } top;
    TopSide::install(&top);
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    for (bool noNeed : {true, false}) {
        // Emptied for each round, so the second round's empty list cannot be confused with the
        // first round's answer.
        g_blockingBox.clear();
        updateWdt::setCheckStarter([noNeed] { emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(noNeed); });
        updateWdt dialog;
        dialog.upgradeButton()->click();
        if (noNeed) {
            // The expected words are fetched by the same text ids, so the comparison does not
            // depend on the language loaded.
            EXPECT_EQ(g_blockingBox,
                      (QStringList{lang->text(QStringLiteral("VL10522"), QStringLiteral("Velmora")),
                                   lang->text(QStringLiteral("VL10222"), QStringLiteral("当前已是最新版本！")),
                                   lang->text(QStringLiteral("VL10372"), QStringLiteral("确定"))}));
        } else {
            EXPECT_TRUE(g_blockingBox.isEmpty());
        }
    }
    updateWdt::setCheckStarter({});
    // The stub is a local of this test and must be uninstalled before it goes.
    TopSide::install(nullptr);
}

}  // namespace

namespace {

// With VELMORA_UPGRADE_SHOTS naming a folder, the grabs are kept there.
void Keep(const QImage& image, const char* name) {
    // Unset and empty both mean that nothing is written. QImage::save takes the format from the
    // name's suffix and does not create the folder.
    const QByteArray folder = qgetenv("VELMORA_UPGRADE_SHOTS");
    if (!folder.isEmpty()) image.save(QString::fromUtf8(folder) + "/" + name);
}

// Each channel may differ by at most 11, which absorbs small rendering differences: a green of 174
// matches 163 to 185. Alpha is not compared.
bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
           std::abs(qBlue(a) - qBlue(b)) < 12;
}

}  // namespace

TEST_F(UpgradeWindows, TheStyleSheetsGiveTheirColoursAndPictures) {
    ASSERT_TRUE(GuiCommon::setAppQss(qobject_cast<QApplication*>(QCoreApplication::instance()), "QTVelmora.qss"));
    const QRgb accent = qRgb(0x00, 0xAE, 0xFF);

    downloadProgressWdt progress;
    progress.show();
    emit singletonReciver::getInstance()->sgl_downloadProgress(600000, 1000000);
    QCoreApplication::processEvents();
    const QImage shot = progress.grab().toImage();
    Keep(shot, "progress.png");
    // The title strip is the accent colour; its exit button shows a picture
    // (white strokes) and the logo label its own.
    const QWidget* strip = progress.findChild<QWidget*>("titleWidget");
    ASSERT_NE(nullptr, strip);
    // The shot covers the whole window, so a point inside a child has to be mapped to window
    // coordinates before its pixel is read.
    const QPoint inStrip = strip->mapTo(&progress, QPoint(strip->width() / 2 - 60, 3));
    EXPECT_TRUE(Near(accent, shot.pixel(inStrip)));
    auto hasWhite = [&](const QWidget* w) {
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <= in both loops.
        const QRect r(w->mapTo(&progress, QPoint(0, 0)), w->size());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (Near(qRgb(255, 255, 255), shot.pixel(x, y))) return true;
        return false;
    };
    EXPECT_TRUE(hasWhite(progress.exitButton()));
    EXPECT_TRUE(hasWhite(progress.findChild<QLabel*>("Logolabel")));
    // Cancel: white face, accent border.
    const QPushButton* cancel = progress.cancelButton();
    // Six pixels in from the left edge at half height, to land on the face rather than on the
    // border.
    const QPoint face = cancel->mapTo(&progress, QPoint(6, cancel->height() / 2));
    EXPECT_TRUE(Near(qRgb(255, 255, 255), shot.pixel(face)));
    progress.setCloseAsCancel(false);

    upgradePromptWdt prompt;
    prompt.show();
    QCoreApplication::processEvents();
    const QImage promptShot = prompt.grab().toImage();
    Keep(promptShot, "prompt.png");
    const QPushButton* upgrade = prompt.upgradeButton();
    EXPECT_TRUE(Near(accent, promptShot.pixel(upgrade->mapTo(&prompt, QPoint(4, upgrade->height() / 2)))));
    EXPECT_TRUE(Near(accent, promptShot.pixel(prompt.titleBar()->mapTo(&prompt, QPoint(prompt.width() / 2, 20)))));
    prompt.setCloseAsCancel(false);
    // The style sheet belongs to the application, so it is cleared for the tests that follow.
    qApp->setStyleSheet(QString());
}
