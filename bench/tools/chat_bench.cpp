// The chat display against a bare QTextBrowser: 5,000 received messages (an
// emoticon in every tenth) against appending the same HTML with the same
// move to the end after each; a language switch over them (rendered again
// from the records) against one bare setHtml of the same document. Rounds
// alternate between the two sides; the medians and their ratio are printed
// (goal <= 1.5x each).
//
// Own main: the widgets need a QApplication (offscreen) and a private home
// for the emoticon table's database.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app_texts/shelltestenv.h"
#include "database/cvelmoradb.h"
#include "panels/vlemotiongrid.h"
#include "support/velmora_test_paths.h"
#include "tools/cchatdisplayer.h"

namespace {

// Feeds a chat display and a plain text browser the same HTML at the same size and collects their
// times in four vectors, whose medians fill the closing table. Each round first lets a throwaway
// display render the messages to obtain that HTML, then times the two receive loops, and last a
// language switch on the filled display against one setHtml. The set-up in main is ordered:
// environment, application, languages, database, then the emoticon grid, because rendering draws
// on what comes before it.
constexpr int kMessages = 5000;
constexpr int kRounds = 5;

QString messageText(int i) {
    // Numbers 0, 10, 20 and so on carry the emoticon token, which makes 500 of the 5,000 messages.
    return i % 10 == 0 ? QStringLiteral("message %1 with /:E6(WEIX) a picture").arg(i)
                       : QStringLiteral("message %1, some ordinary words of a chat").arg(i);
}

// Needs at least one value; with five rounds it returns the third smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Changes the stored setting as well as the running language manager. Reading the parameters first
// keeps the other fields as they were, and writing them before the manager switches means that
// code reacting to the switch can already read the new language.
void setLanguage(shelltest::CoreConfigScope& core, int type) {
    SysParam sys;
    core.config().ReadSysParam(sys);
    sys.Language = static_cast<uint16_t>(type);
    core.config().WriteSysParam(sys);
    CVLLanguageManager::getInstance()->setLanguage(type);
}

}  // namespace

int main(int argc, char** argv) {
    // The 0 leaves a platform chosen by the caller in place, while the 1 in the lines below
    // replaces the user's real directories. All of it has to happen before the application and the
    // database look up their paths.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    QApplication app(argc, argv);
    shelltest::CoreConfigScope core;
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    lang->addLanguageFile(QStringLiteral("en"), QString::fromStdString(testpaths::LanguagesDir("/win_mac_en.strings")),
                          true);
    lang->addLanguageFile(QStringLiteral("zht"),
                          QString::fromStdString(testpaths::LanguagesDir("/win_mac_zht.strings")), true);
    // Starts from language 1, so that the timed switch to 2 in each round is a real change.
    setLanguage(core, 1);
    // Failure is not fatal: both sides still get the same HTML, since the bare side's is taken
    // from a display using the same grid.
    if (!CVelmoraDb::getInstance()->open()) std::fprintf(stderr, "no emoticon table: tokens stay text\n");
    VLEmotionGrid grid;
    grid.loadEmotions();
    const QFont font(QStringLiteral("Arial"), 10);
    const QColor color(0x33, 0x33, 0x33);

    std::vector<double> oursRecv, bareRecv, oursSwitch, bareSwitch;
    for (int round = 0; round < kRounds; ++round) {
        // The HTML both sides append: what the display renders.
        std::vector<QString> html;
        {
            // The scope destroys the probe before the timed part, so the language switch below
            // does not have its 5,000 messages to render as well.
            CChatDisplayer probe;
            probe.setEmotionHandler([&grid](QString t) { return grid.tokensToHtml(t); });
            for (int i = 0; i < kMessages; ++i)
                probe.recvMessage(7, 0, color, messageText(i), 0, QString(), 0, QString(), font);
            for (const ChatRecord& r : probe.records()) html.push_back(r.html);
        }
        CChatDisplayer display;
        display.setEmotionHandler([&grid](QString t) { return grid.tokensToHtml(t); });
        // Both widgets get one size, because the width decides the line wrapping and with it the
        // layout cost.
        display.resize(300, 400);
        QTextBrowser bare;
        bare.resize(300, 400);
        bare.setOpenLinks(false);
        bare.setTextInteractionFlags(display.textInteractionFlags());
        auto runOurs = [&] {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < kMessages; ++i)
                display.recvMessage(7, 0, color, messageText(i), 0, QString(), 0, QString(), font);
            oursRecv.push_back(t.nsecsElapsed() / 1e6);
        };
        auto runBare = [&] {
            QElapsedTimer t;
            t.start();
            for (const QString& h : html) {
                bare.append(h);
                // textCursor returns a copy, so moving it has no effect on the browser until
                // setTextCursor puts it back.
                QTextCursor cursor = bare.textCursor();
                cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
                bare.setTextCursor(cursor);
            }
            bareRecv.push_back(t.nsecsElapsed() / 1e6);
        };
        // Alternate which side goes first.
        if (round % 2 == 0) {
            runOurs();
            runBare();
        } else {
            runBare();
            runOurs();
        }

        QElapsedTimer t;
        t.start();
        // The measured span also takes in reading and writing the configuration, not just the
        // rendering.
        setLanguage(core, 2);  // the display renders again
        oursSwitch.push_back(t.nsecsElapsed() / 1e6);
        QString document;
        // Built after the switch, so the records supply the HTML of the new language. Joining the
        // strings stays untimed, as the timer restarts just before setHtml.
        for (const ChatRecord& r : display.records())
            document +=
                QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0px;\">") + r.html + QStringLiteral("</p>");
        // A new browser, so that setHtml does not also pay for discarding an earlier document.
        QTextBrowser bareSwitchView;
        bareSwitchView.resize(300, 400);
        bareSwitchView.setTextInteractionFlags(display.textInteractionFlags());
        t.restart();
        bareSwitchView.setHtml(document);
        bareSwitch.push_back(t.nsecsElapsed() / 1e6);
        // Back to the first language for the next round, outside the timed spans.
        setLanguage(core, 1);
    }
    struct Row {
        const char* what;
        double ours, bare;
    };
    const Row rows[] = {
        {"5000 messages received", median(oursRecv), median(bareRecv)},
        {"language switch over them", median(oursSwitch), median(bareSwitch)},
    };
    std::printf("\n%-32s %12s %12s %8s %6s\n", "chat display (medians)", "display", "bare", "ratio", "goal");
    for (const Row& r : rows)
        std::printf("%-32s %9.1f ms %9.1f ms %7.2fx %5.1fx\n", r.what, r.ours, r.bare, r.bare > 0 ? r.ours / r.bare : 0,
                    1.5);
    return 0;
}
