// The bar above a viewed screen: the zoom menu (each entry's zoom written
// into the twelfth field of the viewer's configuration while viewing,
// nothing for the zoom in use, one checked entry), the control button's
// requests, releases and faces, and the looks the application style sheet
// gives the bar by its object names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include "meetinguitestenv.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/vlsignaler.h"
#include "tools/ishareui.h"
#include "tools/sharecontroltoolui.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"

namespace {

struct Viewing : IShareUI {
    bool isControlling() override { return controlling; }
    int vncState() override { return state; }
    DWORD vncUserId() override { return 9; }
    int state = 2;
    bool controlling = false;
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

// The control button: a request goes out once (a second click only asks to
// wait, in a message box), a release while in control, nothing without a
// viewer or outside viewing (a request is still remembered), nothing at all
// without the window's state. The face follows the window's control state.
TEST(ShareControlBar, RequestsReleasesAndFaces) {
    const struct {
        const char* name;
        bool shareUi;
        bool viewer;
        int mode;
        bool controlling;
        std::vector<std::string> sent;  // "<state>" of each 6700 sent by two clicks
        bool pending;
        bool reminded;
        int releases;  // VNCControlState emissions
        int face;
    } cases[] = {
        {"idle: request, then the reminder", true, true, 2, false, {"1"}, true, true, 0, 0},
        {"in control: a release per click", true, true, 2, true, {"0", "0"}, false, false, 2, 2},
        {"no viewer", true, false, 2, false, {}, true, true, 0, 0},
        {"not viewing", true, true, 1, false, {}, true, true, 0, 0},
        {"no window state", false, true, 2, false, {}, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingContainer container;
        container.addUser(7, 2, 0, true);
        container.viewing = c.viewer;
        Viewing share;
        share.state = c.mode;
        share.controlling = c.controlling;
        ShareControlToolUi bar;
        bar.setDataContainer(&container);
        if (c.shareUi) bar.setShareUI(&share);
        std::vector<int> releases;  // the state of each VNCControlState
        QObject::connect(&bar, &ShareControlToolUi::VNCControlState,
                         [&releases](DWORD, DWORD, BYTE state) { releases.push_back(state); });
        const size_t before = container.sentTexts().size();
        bar.controlBtn()->click();
        bar.controlBtn()->click();
        std::vector<std::string> sent;
        const std::vector<std::string> texts = container.sentTexts();
        for (size_t i = before; i < texts.size(); ++i) {
            const std::string& t = texts[i];
            ASSERT_NE(t.find("DstUserID val=\"9\""), std::string::npos) << t;
            const size_t at = t.find("state val=\"");
            ASSERT_NE(at, std::string::npos) << t;
            sent.push_back(t.substr(at + 11, 1));
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(bar.controlRequested(), c.pending);
        const QStringList reminder{QStringLiteral("你已申请,请等待主席同意！")};
        EXPECT_EQ(shownBoxTexts(), c.reminded ? reminder : QStringList());
        EXPECT_EQ(releases, std::vector<int>(size_t(c.releases), 0));
        EXPECT_EQ(bar.controlBtnState(), c.face);
        MessageboxManage::getInstance()->closeAll();
    }
}

// The faces: request (look 0, "VL10445") and release (look 1, "VL10497"),
// set by the window, by the hub's control change for the local participant
// only, and by the window's own state on refresh; a language switch keeps
// the face in the new language and never touches the percentages.
TEST(ShareControlBar, FacesAndTheirTexts) {
    MeetingContainer container;
    container.addUser(7, 2, 0, true);
    Viewing share;
    ShareControlToolUi bar;
    bar.setDataContainer(&container);
    VLPushButton* button = bar.controlBtn();
    auto face = [&] { return std::make_pair(button->qssState(), button->toolTip()); };
    const auto request = std::make_pair(0, QStringLiteral("请求控制"));
    const auto release = std::make_pair(1, QStringLiteral("释放控制"));
    EXPECT_EQ(face(), request);
    EXPECT_EQ(bar.percentBtn()->toolTip(), QStringLiteral("显示比例"));
    EXPECT_TRUE(button->text().isEmpty());

    bar.updateControlBtn(2);
    EXPECT_EQ(face(), release);
    bar.updateControlBtn(1);
    EXPECT_EQ(face(), request);

    VLSignaler* hub = VLSignaler::getInstance();
    emit hub->sig_shareContrl_state_change(8, 2);  // another participant's
    EXPECT_EQ(face(), request);
    emit hub->sig_shareContrl_state_change(7, 2);
    EXPECT_EQ(face(), release);
    emit hub->sig_shareContrl_state_change(7, 0);
    EXPECT_EQ(face(), request);

    bar.refreshControlBtn();  // no window state yet: nothing
    EXPECT_EQ(face(), request);
    bar.setShareUI(&share);
    share.controlling = true;
    bar.refreshControlBtn();
    EXPECT_EQ(face(), release);

    // A table of "T:<key>" texts, then back to the built-in ones.
    QTemporaryDir dir;
    QFile table(dir.filePath(QStringLiteral("win_mac_bar.strings")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    for (const char* key : {"VL10445", "VL10497", "VL10296", "VL10411"})
        table.write(QStringLiteral("\"%1\" = \"T:%1\";\n").arg(QLatin1String(key)).toUtf8());
    table.close();
    CVLLanguageManager* languages = CVLLanguageManager::getInstance();
    languages->addLanguageFile(QStringLiteral("bar"), table.fileName(), false);
    languages->switchLanguage(QStringLiteral("bar"), 97);
    EXPECT_EQ(face(), std::make_pair(1, QStringLiteral("T:VL10497")));
    EXPECT_EQ(bar.percentBtn()->toolTip(), QStringLiteral("T:VL10296"));
    EXPECT_EQ(bar.zoomAction(6)->text(), QStringLiteral("T:VL10411"));
    EXPECT_EQ(bar.zoomAction(0)->text(), QStringLiteral("200%"));
    EXPECT_EQ(bar.zoomAction(5)->text(), QStringLiteral("25%"));
    languages->addLanguageFile(QStringLiteral("none"), QStringLiteral("/nonexistent/none.strings"), false);
    languages->switchLanguage(QStringLiteral("none"), 98);
    EXPECT_EQ(face(), release);
}

// The application style sheet finds the bar's parts by name: the grey
// background, the white title, the control and zoom pictures.
TEST(ShareControlBar, TheStyleSheetDrawsTheBar) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(GuiCommon::setAppQss(app, QStringLiteral("QTVelmora.qss")));
    {
        ShareControlToolUi bar;
        bar.resize(400, 40);
        bar.setShareTitle(QStringLiteral("Viewing User 3's desktop"));
        const QImage shot = bar.grab().toImage();
        // Right of the label's text, inside the 98 pixel right margin.
        EXPECT_EQ(QColor(shot.pixel(bar.width() - 20, bar.height() / 2)), QColor(0x58, 0x5c, 0x66));
        EXPECT_EQ(bar.titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(bar.titleLabel()->alignment(), Qt::AlignCenter);
        EXPECT_EQ(bar.controlBtn()->size(), QSize(44, 29));
        EXPECT_EQ(bar.percentBtn()->size(), QSize(44, 29));
        // The pictures of both buttons are drawn: pixels that are not the
        // bar's grey.
        for (QWidget* button : {static_cast<QWidget*>(bar.controlBtn()), static_cast<QWidget*>(bar.percentBtn())}) {
            const QRect r(button->mapTo(&bar, QPoint(0, 0)), button->size());
            int other = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    other += QColor(shot.pixel(x, y)) != QColor(0x58, 0x5c, 0x66) ? 1 : 0;
            EXPECT_GT(other, 20) << button->objectName().toStdString();
        }
    }
    app->setStyleSheet(QString());
}
