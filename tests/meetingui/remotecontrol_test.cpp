// Screen viewing and remote control on both sides, against viewer and host
// doubles and the real message writer: the 6509 sharing states and the
// 6700/6701 control relays sent, the viewer's parameter record, the texts
// shown, and the checks on who may grant, take or end control; the host told
// who controls, and the canvas's pointer and keys handed to the viewer only
// while this client controls.
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "../support/languagetext.h"
#include "meetinguifixture.h"
#include "shell/vlsignaler.h"
#include "tools/sharecontroltoolui.h"
#include "tools/userlistui.h"
#include "widgets/messageboxmanage.h"

namespace {

using testsupport::text;

const DWORD kSharer = 3;
const DWORD kViewer = 4;
const DWORD kBystander = 5;

std::string vncState(DWORD user, int state) {
    return "<cmd id=\"6509\"><UserID val=\"" + std::to_string(user) + "\" /><VNCState val=\"" + std::to_string(state) +
           "\" /></cmd>";
}

class RemoteControlTest : public MeetingUiTest {
protected:
    void SetUp() override {
        MeetingUiTest::SetUp();
        container.addUser(kLocal, 2, 0, true);
        for (DWORD id : {kSharer, kViewer, kBystander}) container.addUser(id, 2);
    }
    std::vector<std::string> sentSince(size_t from) const {
        const std::vector<std::string> all = container.sentTexts();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }
    // Whether any text sent since `from` holds every piece.
    bool sentWith(size_t from, std::initializer_list<std::string> pieces) const {
        for (const std::string& t : sentSince(from)) {
            bool all = true;
            for (const std::string& p : pieces) all = all && t.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    // This client shares its screen.
    void share() {
        container.hostRunning = true;
        window->startVncHost();
    }
    void view() {
        window->OnUserVNCState(kSharer, 2);
        ASSERT_EQ(d()->m_vncState, 2);
    }
    void TearDown() override {
        MessageboxManage::getInstance()->closeAll();
        MeetingUiTest::TearDown();
    }
    std::vector<QString> informationTexts() const {
        std::vector<QString> out;
        for (const MessageBoxInfo& i : informations) out.push_back(i.text);
        return out;
    }
};

}  // namespace

// The viewer starts on a sharer's 2 with the canvas in the record; a failed
// start leaves state 0; the viewed sharer's 0 ends viewing, another's not.
TEST_F(RemoteControlTest, ViewingStartsAndStops) {
    container.viewerWorks = false;
    window->OnUserVNCState(kSharer, 2);
    EXPECT_EQ(d()->m_vncState, 0);
    EXPECT_EQ(d()->m_vncUserId, 0u);

    container.viewerWorks = true;
    view();
    EXPECT_EQ(container.viewStarts.back(), kSharer);
    const VNCViewConfig& p = container.startConfig;
    EXPECT_EQ(uint32_t(p.Field[0]), uint32_t(d()->m_shareCanvas->winId()));
    const std::array<int, 4> rect = d()->shareCanvasRect();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.Field[1 + i], rect[size_t(i)]);
    EXPECT_EQ(p.Field[5], 0);
    EXPECT_EQ(p.Field[6], 0);
    EXPECT_EQ(p.Field[7], 0);
    EXPECT_EQ(p.Field[9], 0);
    EXPECT_EQ(p.Field[10], 1);
    EXPECT_EQ(d()->m_shareControlBar->viewingText(), text("VL10322", "正在查看%1的桌面").arg("User 3"));

    // Another participant's 0 leaves the viewing alone.
    window->OnUserVNCState(kBystander, 0);
    EXPECT_EQ(d()->m_vncState, 2);
    EXPECT_EQ(d()->m_vncUserId, kSharer);
    // This client's own 2 changes nothing.
    window->OnUserVNCState(kLocal, 2);
    EXPECT_EQ(d()->m_vncState, 2);

    window->OnUserVNCState(kSharer, 0);
    EXPECT_EQ(d()->m_vncState, 0);
    EXPECT_EQ(d()->m_vncUserId, 0u);
    EXPECT_FALSE(container.viewing);
}

// While viewing, placing the share page (a shared screen shown, a resize)
// hands the viewer the canvas rectangle; the viewer's own fields, its zoom
// among them, stay as it has them.
TEST_F(RemoteControlTest, PlacingTheSharePageHandsTheViewerTheCanvas) {
    view();
    VNCViewConfig& viewer = container.vncView.config;
    for (int i = 1; i <= 4; ++i) viewer.Field[i] = -1;
    viewer.Field[11] = 150;
    const int writes = container.vncView.writes;
    RoomWndState state;
    state.DataActive = 1;
    window->OnWndState(state, VideoItemPosList(), 1);
    ASSERT_FALSE(window->shareView()->isHidden());
    EXPECT_GT(container.vncView.writes, writes);
    const std::array<int, 4> rect = d()->shareCanvasRect();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(viewer.Field[1 + i], rect[size_t(i)]) << i;
    EXPECT_EQ(viewer.Field[11], 150);

    // Not viewing: the record is left alone.
    window->OnUserVNCState(kSharer, 0);
    const int after = container.vncView.writes;
    window->placeShareView();
    EXPECT_EQ(container.vncView.writes, after);
}

// The viewer's four steps: request (once; a second press says to wait), the
// grant opens remote input, the release goes to the sharer, the withdrawal
// closes input and says so. A refusal says so too. Only the viewed sharer's
// notifications to this client count.
TEST_F(RemoteControlTest, ViewerRequestsTakesAndReleases) {
    view();
    ShareControlToolUi* bar = d()->m_shareControlBar;
    size_t mark = container.sentTexts().size();
    bar->onReleaseCtrlBtnClicked();
    EXPECT_TRUE(sentWith(mark, {"6700", "SrcUserID val=\"7\"", "DstUserID val=\"3\"", "6701", "val=\"1\""}));
    EXPECT_TRUE(bar->controlRequested());
    mark = container.sentTexts().size();
    bar->onReleaseCtrlBtnClicked();
    EXPECT_TRUE(sentSince(mark).empty());
    EXPECT_EQ(shownBoxTexts(), QStringList{text("VL10104", "你已申请,请等待主席同意！")});

    // A grant from someone else, or to someone else, is not this client's.
    window->OnVNCControlState(kBystander, kLocal, 2);
    window->OnVNCControlState(kSharer, kBystander, 2);
    EXPECT_FALSE(d()->m_controlling);

    window->OnVNCControlState(kSharer, kLocal, 2);
    EXPECT_TRUE(d()->m_controlling);
    EXPECT_EQ(container.vncView.config.Field[5], 1);
    EXPECT_EQ(container.vncView.config.Field[6], 1);
    EXPECT_EQ(container.vncView.config.Field[7], 0);
    EXPECT_EQ(bar->controlBtnState(), 2);
    EXPECT_FALSE(bar->controlRequested());
    EXPECT_EQ(informationTexts().back(), text("VL10106", "你已获得远程控制权!"));

    mark = container.sentTexts().size();
    bar->onReleaseCtrlBtnClicked();
    EXPECT_TRUE(sentWith(mark, {"6700", "SrcUserID val=\"7\"", "DstUserID val=\"3\"", "val=\"0\""}));

    window->OnVNCControlState(kSharer, kLocal, 0);
    EXPECT_FALSE(d()->m_controlling);
    EXPECT_EQ(container.vncView.config.Field[5], 0);
    EXPECT_EQ(container.vncView.config.Field[6], 0);
    EXPECT_EQ(bar->controlBtnState(), 0);
    EXPECT_EQ(informationTexts().back(), text("VL10112", "你的远程控制权已被取消!"));

    // A refusal: not controlling, so the refused text.
    window->OnVNCControlState(kSharer, kLocal, 0);
    EXPECT_EQ(informationTexts().back(), text("VL10067", "主讲拒绝了你的远程控制请求!"));
}

// The sharer: 6509 state 2 on start; a request asks; consent grants (6700
// state 2) and lets input in; a second viewer's grant withdraws the first;
// a release from the controller shows the text and withdraws; ending the
// share sends state 0 twice.
TEST_F(RemoteControlTest, SharerGrantsAndWithdraws) {
    size_t mark = container.sentTexts().size();
    share();
    EXPECT_EQ(d()->m_vncState, 1);
    EXPECT_EQ(sentSince(mark), std::vector<std::string>{vncState(kLocal, 2)});

    window->OnVNCControlState(kViewer, kLocal, 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].id, 4);
    EXPECT_EQ(questions[0].text, text("VL10347", "用户%1申请远程控制你的屏幕，是否同意？").arg("User 4"));
    std::vector<std::pair<DWORD, int>> changes;
    QMetaObject::Connection watch = QObject::connect(
        VLSignaler::getInstance(), &VLSignaler::sig_shareContrl_state_change, [&changes](DWORD user, BYTE state) {
            changes.push_back({user, state});
        });
    mark = container.sentTexts().size();
    questions[0].callback(MessageBoxReplyYes);
    EXPECT_EQ(window->currentControler(), kViewer);
    EXPECT_TRUE(sentWith(mark, {"6700", "SrcUserID val=\"7\"", "DstUserID val=\"4\"", "val=\"2\""}));
    EXPECT_EQ(container.vncHost.control, std::vector<bool>{true});
    EXPECT_EQ(changes, (std::vector<std::pair<DWORD, int>>{{kViewer, 2}}));
    QObject::disconnect(watch);

    // A peer's 2 to someone does not make it the controller.
    window->OnVNCControlState(kBystander, kLocal, 2);
    EXPECT_EQ(window->currentControler(), kViewer);
    // The controller asking again is ignored.
    window->OnVNCControlState(kViewer, kLocal, 1);
    EXPECT_EQ(questions.size(), 1u);

    // A second viewer: the first is withdrawn, then the second granted.
    window->OnVNCControlState(kBystander, kLocal, 1);
    ASSERT_EQ(questions.size(), 2u);
    mark = container.sentTexts().size();
    questions[1].callback(MessageBoxReplyYes);
    const std::vector<std::string> sent = sentSince(mark);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].find("DstUserID val=\"4\""), std::string::npos);
    EXPECT_NE(sent[0].find("state val=\"0\""), std::string::npos);
    EXPECT_NE(sent[1].find("DstUserID val=\"5\""), std::string::npos);
    EXPECT_NE(sent[1].find("state val=\"2\""), std::string::npos);
    EXPECT_EQ(window->currentControler(), kBystander);

    // A release from someone who does not control is ignored.
    window->OnVNCControlState(kViewer, kLocal, 0);
    EXPECT_EQ(window->currentControler(), kBystander);
    window->OnVNCControlState(kBystander, kLocal, 0);
    EXPECT_EQ(informationTexts().back(), text("VL10346", "用户%1已释放远程控制权.").arg("User 5"));
    EXPECT_EQ(window->currentControler(), 0u);
    EXPECT_EQ(container.vncHost.control.back(), false);

    mark = container.sentTexts().size();
    window->OnUserVNCState(kLocal, 0);
    EXPECT_EQ(sentSince(mark), (std::vector<std::string>{vncState(kLocal, 0), vncState(kLocal, 0)}));
    EXPECT_EQ(d()->m_vncState, 0);
    EXPECT_EQ(container.hostStops, 1);
}

// A refusal sends 0 to the requester; a late consent (the share ended, or
// the requester left) grants nothing and refuses instead.
TEST_F(RemoteControlTest, RefusalAndLateConsent) {
    share();
    window->OnVNCControlState(kViewer, kLocal, 1);
    size_t mark = container.sentTexts().size();
    questions.back().callback(MessageBoxReplyNo);
    EXPECT_TRUE(sentWith(mark, {"6700", "DstUserID val=\"4\"", "state val=\"0\""}));
    EXPECT_EQ(window->currentControler(), 0u);

    window->OnVNCControlState(kViewer, kLocal, 1);
    container.users.RemoveUser(kViewer);
    mark = container.sentTexts().size();
    questions.back().callback(MessageBoxReplyYes);
    EXPECT_EQ(window->currentControler(), 0u);
    EXPECT_FALSE(sentWith(mark, {"state val=\"2\""}));

    window->OnVNCControlState(kBystander, kLocal, 1);
    window->OnUserVNCState(kLocal, 0);
    questions.back().callback(MessageBoxReplyYes);
    EXPECT_EQ(window->currentControler(), 0u);
    EXPECT_TRUE(container.vncHost.control.empty());
}

// The sharer ending its share while this viewer controls: the cancelled
// text as box 5, and the bar back to its request button.
TEST_F(RemoteControlTest, ShareEndsWhileControlling) {
    view();
    window->OnVNCControlState(kSharer, kLocal, 2);
    ASSERT_TRUE(d()->m_controlling);
    informations.clear();
    window->OnUserVNCState(kSharer, 0);
    ASSERT_EQ(informations.size(), 1u);
    EXPECT_EQ(informations[0].id, 5);
    EXPECT_EQ(informations[0].text, text("VL10112", "你的远程控制权已被取消!"));
    EXPECT_FALSE(d()->m_controlling);
    EXPECT_EQ(d()->m_shareControlBar->controlBtnState(), 0);
}

// The sharer's remote-control list and the meeting window together: a grant
// from the list is the window's controller, so the controller's release is
// answered (the withdrawal sent once, remote input shut out); the list's own
// release shuts remote input out too and withdraws control once.
TEST_F(RemoteControlTest, TheListsGrantsAndReleasesReachTheSharersWindow) {
    share();
    UserListUi list;
    list.setDataContainer(&container);
    auto grant = [&](DWORD viewer) {
        list.showUserList();
        QRadioButton* button = list.findChild<QRadioButton*>(QString::number(viewer));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(window->currentControler(), viewer);
        EXPECT_EQ(list.controlUserId(), viewer);
    };
    auto withdrawals = [&](size_t from, DWORD viewer) {
        int n = 0;
        const std::string dst = "DstUserID val=\"" + std::to_string(viewer) + "\"";
        for (const std::string& t : sentSince(from))
            n += t.find("6701") != std::string::npos && t.find(dst) != std::string::npos &&
                 t.find("state val=\"0\"") != std::string::npos;
        return n;
    };

    // The viewer gives control back.
    grant(kViewer);
    size_t mark = container.sentTexts().size();
    window->OnVNCControlState(kViewer, kLocal, 0);
    EXPECT_EQ(window->currentControler(), 0u);
    EXPECT_EQ(withdrawals(mark, kViewer), 1);
    EXPECT_EQ(container.vncHost.control.back(), false);
    EXPECT_EQ(list.controlUserId(), 0u);
    EXPECT_EQ(informationTexts().back(), text("VL10346", "用户%1已释放远程控制权.").arg("User 4"));

    // The sharer takes it back from the list.
    grant(kBystander);
    const size_t switches = container.vncHost.control.size();
    list.showUserList();
    mark = container.sentTexts().size();
    list.releaseBtn()->click();
    EXPECT_EQ(window->currentControler(), 0u);
    EXPECT_EQ(withdrawals(mark, kBystander), 1);
    ASSERT_GT(container.vncHost.control.size(), switches);
    EXPECT_EQ(container.vncHost.control.back(), false);
    EXPECT_EQ(list.controlUserId(), 0u);
}

// Every way control changes hands tells the host whose input it replays:
// the list's grant and release, a consent, a release by the viewer, the end
// of the share.
TEST_F(RemoteControlTest, TheHostIsToldWhoControls) {
    share();
    UserListUi list;
    list.setDataContainer(&container);
    list.showUserList();
    QRadioButton* button = list.findChild<QRadioButton*>(QString::number(kViewer));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(container.vncHost.controller, kViewer);
    list.showUserList();
    list.releaseBtn()->click();
    EXPECT_EQ(container.vncHost.controller, 0u);

    window->SetCurrentControler(kBystander);
    EXPECT_EQ(container.vncHost.controller, kBystander);
    window->OnVNCControlState(kBystander, kLocal, 0);
    EXPECT_EQ(container.vncHost.controller, 0u);

    window->SetCurrentControler(kViewer);
    window->OnUserVNCState(kLocal, 0);
    EXPECT_EQ(container.vncHost.controller, 0u);
}

// The canvas hands its pointer and keys to the viewer only between the
// grant and the withdrawal; otherwise they stay the window's.
TEST_F(RemoteControlTest, TheCanvasSendsPointerAndKeysOnlyWhileControlling) {
    view();
    QWidget* canvas = d()->m_shareCanvas;
    canvas->resize(400, 300);
    const auto poke = [&] {
        QTest::mouseMove(canvas, QPoint(40, 30));
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
        QTest::keyClick(canvas, Qt::Key_A);
        QTest::keyClick(canvas, Qt::Key_Tab);
    };
    poke();
    EXPECT_TRUE(container.vncView.events.empty());

    window->OnVNCControlState(kSharer, kLocal, 2);
    ASSERT_TRUE(d()->m_controlling);
    poke();
    using medley::InputType;
    const qreal r = canvas->devicePixelRatioF();
    const int w = qRound(400 * r), h = qRound(300 * r);
    struct Want {
        InputType type;
        int button, x, y;
        uint32_t keysym;
    };
    const Want want[] = {
        {InputType::Down, 1, qRound(50 * r), qRound(60 * r), 0},
        {InputType::Up, 1, qRound(50 * r), qRound(60 * r), 0},
        {InputType::KeyDown, 0, 0, 0, 'a'},
        {InputType::KeyUp, 0, 0, 0, 'a'},
        {InputType::KeyDown, 0, 0, 0, 0xFF09},
        {InputType::KeyUp, 0, 0, 0, 0xFF09},
    };
    // A synthetic move may come as more than one event: the presses and keys
    // are what must come, in order, after the moves.
    std::vector<FakeVncView::Event> rest;
    for (const auto& e : container.vncView.events)
        if (e.type != InputType::Move) rest.push_back(e);
    ASSERT_EQ(rest.size(), std::size(want));
    for (size_t i = 0; i < rest.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rest[i].type, want[i].type);
        EXPECT_EQ(rest[i].button, want[i].button);
        EXPECT_EQ(rest[i].keysym, want[i].keysym);
        if (want[i].keysym == 0) {
            EXPECT_EQ(rest[i].x, want[i].x);
            EXPECT_EQ(rest[i].y, want[i].y);
            EXPECT_EQ(rest[i].w, w);
            EXPECT_EQ(rest[i].h, h);
        }
    }

    window->OnVNCControlState(kSharer, kLocal, 0);
    ASSERT_FALSE(d()->m_controlling);
    const size_t before = container.vncView.events.size();
    poke();
    EXPECT_EQ(container.vncView.events.size(), before);
}
