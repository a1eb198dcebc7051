// The road a newcomer walks with `make run`, as a person walks it (see
// makerunroad.h), each step kept as a screenshot under the build tree
// (makerun-road/): the welcome window with no error box; the sign-in of a
// demo user; the home window; the demo meeting joined by typing its number;
// the scripted participant's picture asked for; the audio test that opens
// over each new meeting closed; leave; the same again; and
// SIGTERM at home, which ends the client with 0 and the script's servers
// with it; and, in a meeting the demo user starts and hosts, a screen share
// and a whiteboard share.
#include "makerunroad.h"

namespace {

using namespace makerun;

TEST_F(MakeRunRoad, SignInJoinTwiceAndSigtermAtHome) {
    ASSERT_NO_FATAL_FAILURE(SignIn());

    // Join, leave, and again: the participant's tile both times.
    for (const QString& round : {QStringLiteral("05-first-join"), QStringLiteral("06-second-join")}) {
        QString me;
        ASSERT_NO_FATAL_FAILURE(JoinByNumber(round, &me));
        ASSERT_NO_FATAL_FAILURE(Leave(round, me));
    }

    // SIGTERM at home: the client ends with 0, the script with it, and the
    // script's servers are stopped.
    ASSERT_EQ(0, ::kill(static_cast<pid_t>(m_client), SIGTERM));
    ASSERT_TRUE(m_script.waitForFinished(kWaitMs)) << "the client did not end on SIGTERM";
    EXPECT_EQ(QProcess::NormalExit, m_script.exitStatus());
    EXPECT_EQ(0, m_script.exitCode());
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("07-after-sigterm")));
}

// The chat panel in the meeting: the toolbar's chat button opens it, a
// message to everyone goes out with Enter, and the scripted participant
// answers it; the answer shows in the panel.
TEST_F(MakeRunRoad, ChatWithTheScriptedParticipant) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    QString me;
    ASSERT_NO_FATAL_FAILURE(JoinByNumber(QStringLiteral("08-chat"), &me));
    const QString participant = EnteredUsers().first();
    std::vector<XWindow> windows = Windows();
    const XWindow* meeting = Find(windows, IsMeeting);
    ASSERT_NE(nullptr, meeting);
    // The chat button: a participant sees invite, participants, chat and polls
    // in the bottom bar's middle group, the chat button just right of its centre.
    ASSERT_TRUE(ClickIn(*meeting,
                        meeting->rect.topLeft() + QPoint(meeting->rect.width() / 2 + 24, meeting->rect.height() - 29)));
    auto isChat = [](const XWindow& w) { return w.rect.size() == QSize(300, 480); };
    ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), isChat) != nullptr; }))
        << "no chat panel; windows: " << Describe(windows).toStdString();
    const XWindow chat = *Find(windows, isChat);
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("08-chat-d-panel")));
    // The input sits above the 30-pixel send button.
    ASSERT_TRUE(ClickIn(chat, chat.rect.topLeft() + QPoint(150, 480 - 30 - 40)));
    ASSERT_TRUE(TypeIn(chat, QStringLiteral("Hello <all> & welcome")));
    ASSERT_TRUE(KeyIn(chat, QStringLiteral("Return")));
    ASSERT_TRUE(WaitFor([&] { return ServerSaid(QStringLiteral("chat from user %1 to 0").arg(me)); }))
        << "the message never reached the server";
    ASSERT_TRUE(WaitFor([&] { return ServerSaid(QStringLiteral("chat from user %1 to 0").arg(participant)); }))
        << "the participant never answered";
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("08-chat-e-answered")));
}

// The user's own camera and microphone: the bottom bar's camera button opens
// the camera, the room keeps it and the scripted participant receives its
// frames; the microphone button of a participant who joined by number (not
// the host) asks to speak (1), and a second click withdraws it.
TEST_F(MakeRunRoad, OwnCameraAndMicrophoneReachTheRoom) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    QString me;
    ASSERT_NO_FATAL_FAILURE(JoinByNumber(QStringLiteral("08-own-devices"), &me));
    std::vector<XWindow> windows = Windows();
    const XWindow* meeting = Find(windows, IsMeeting);
    ASSERT_NE(nullptr, meeting);
    // The camera and microphone buttons open the bottom bar's left group.
    const QPoint camera = meeting->rect.topLeft() + QPoint(39, meeting->rect.height() - 31);
    const QPoint microphone = meeting->rect.topLeft() + QPoint(108, meeting->rect.height() - 31);
    auto said = [&](const QString& what) {
        return QStringLiteral("user %1 %2 in room %3").arg(me, what).arg(kDemoRoomId);
    };
    ASSERT_TRUE(ClickIn(*meeting, camera));
    ASSERT_TRUE(WaitFor([&] { return ServerSaid(said(QStringLiteral("video 0 state 2"))); }))
        << "the room never heard of the camera";
    ASSERT_TRUE(WaitFor([&] {
        QFile out(g_home + QStringLiteral("/peer_participant.out"));
        return out.open(QIODevice::ReadOnly) && out.readAll().contains(("RECEIVES VIDEO " + me + "/0").toUtf8());
    })) << "the participant never received the camera";
    ASSERT_TRUE(ClickIn(*meeting, microphone));
    ASSERT_TRUE(WaitFor([&] { return ServerSaid(said(QStringLiteral("audio state 1"))); }))
        << "the request to speak never reached the room";
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("08-own-devices-d-on")));
    ASSERT_TRUE(ClickIn(*meeting, microphone));
    ASSERT_TRUE(WaitFor([&] { return ServerSaid(said(QStringLiteral("audio state 0"))); }))
        << "the request to speak was never withdrawn";
    ASSERT_TRUE(ClickIn(*meeting, camera));
    ASSERT_TRUE(WaitFor([&] { return ServerSaid(said(QStringLiteral("video 0 state 0"))); }))
        << "the camera never closed";
}

// The invitation window from the meeting: the toolbar's invite button opens
// it (with its pages, no longer an empty window); its close button closes it.
TEST_F(MakeRunRoad, InvitationWindowFromTheMeeting) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    QString me;
    ASSERT_NO_FATAL_FAILURE(JoinByNumber(QStringLiteral("09-invite"), &me));
    std::vector<XWindow> windows = Windows();
    const XWindow* meeting = Find(windows, IsMeeting);
    ASSERT_NE(nullptr, meeting);
    // The invite button: first of the bottom bar's middle group (invite,
    // participants, chat, polls), 48 pixels apart.
    const QPoint invite = meeting->rect.topLeft() + QPoint(meeting->rect.width() / 2 - 72, meeting->rect.height() - 29);
    ASSERT_TRUE(ClickIn(*meeting, invite));
    // 813 x 580 and the drop shadow on each side.
    auto isInvitation = [](const XWindow& w) { return w.rect.size() == QSize(825, 592); };
    ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), isInvitation) != nullptr; }))
        << "no invitation window; windows: " << Describe(windows).toStdString();
    const XWindow invitation = *Find(windows, isInvitation);
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("09-invite-d-window")));
    // The window stays on top over the bottom bar: its title bar's close
    // button (right end of the 40-pixel bar inside the shadow) closes it.
    ASSERT_TRUE(ClickIn(invitation, invitation.rect.topLeft() + QPoint(invitation.rect.width() - 24, 25)));
    ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), isInvitation) == nullptr; }))
        << "the close button did not close the window";
}

// Sharing in a meeting the newcomer starts: the demo user starts a meeting
// from the home window (the demo room, which she hosts); the server gives
// her the data right, so the bottom bar offers the share button. Its chooser
// shares the screen (the room is told 1) and the floating toolbar's stop
// button ends it (0); then the whiteboard (10), a stroke drawn on its board,
// and the whiteboard window's close ends that share too (0).
TEST_F(MakeRunRoad, TheHostSharesTheScreenAndTheWhiteboard) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    std::vector<XWindow> windows = Windows();
    const XWindow* home = Find(windows, IsHome);
    ASSERT_NE(nullptr, home);
    const int before = EnteredUsers().size();
    ASSERT_TRUE(ClickIn(*home, home->rect.topLeft() + m_startAt));
    ASSERT_TRUE(WaitFor([&] { return EnteredUsers().size() > before; })) << "the server let nobody in";
    const QString me = EnteredUsers().last();
    ASSERT_TRUE(WaitFor([&] {
        return ServerSaid(QStringLiteral("user %1 data state 2 in room %2").arg(me).arg(kDemoRoomId));
    })) << "the host was never given the data right";
    ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsMeeting) != nullptr; }))
        << "no meeting window; windows: " << Describe(windows).toStdString();
    ASSERT_NO_FATAL_FAILURE(SettleMeeting(QStringLiteral("10-share-a-audio-test")));
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("10-share-a-meeting")));

    auto isChooser = [](const XWindow& w) { return w.rect.size() == QSize(145, 62); };
    auto isBar = [](const XWindow& w) { return w.rect.size() == QSize(350, 88); };
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    auto isBoard = [&](const XWindow& w) { return w.name == QLatin1String("Velmora") && w.rect.size() == screen; };
    // The share button: the host's bottom bar holds invite, participants,
    // share, chat, record and polls, 48 pixels apart, around its centre.
    auto openChooser = [&](const QString& shot) {
        // Looked for until found: one look at the windows once came back
        // empty while the meeting window stood (a loaded machine).
        const XWindow* meeting = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (meeting = Find(windows = Windows(), IsMeeting)) != nullptr; }))
            << Describe(windows).toStdString();
        ASSERT_TRUE(ClickIn(
            *meeting, meeting->rect.topLeft() + QPoint(meeting->rect.width() / 2 - 24, meeting->rect.height() - 29)));
        ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), isChooser) != nullptr; }))
            << "no share chooser; windows: " << Describe(windows).toStdString();
        ASSERT_NO_FATAL_FAILURE(Shot(shot));
    };

    // The screen: the chooser's first item; one screen is shared at once.
    ASSERT_NO_FATAL_FAILURE(openChooser(QStringLiteral("10-share-b-chooser")));
    const XWindow* chooser = Find(windows, isChooser);
    ASSERT_TRUE(ClickIn(*chooser, chooser->rect.topLeft() + QPoint(70, 15)));
    ASSERT_TRUE(WaitFor([&] { return LastShown(me) == QLatin1String("1"); })) << "the room was not told of the screen";
    // The floating toolbar slides up to its bottom bar after half a second.
    ASSERT_TRUE(WaitFor([&] {
        const XWindow* bar = Find(windows = Windows(), isBar);
        return bar && bar->rect.y() < 0 && Find(windows, IsMeeting) == nullptr;
    })) << "no floating toolbar in place of the meeting window; windows: "
        << Describe(windows).toStdString();
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("10-share-c-screen")));
    const XWindow* bar = Find(windows, isBar);
    ASSERT_TRUE(ClickIn(*bar, bar->rect.topLeft() + QPoint(189, 65)));  // stop, right of the meeting number
    ASSERT_TRUE(WaitFor([&] { return LastShown(me) == QLatin1String("0"); })) << "the screen share did not end";
    ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), IsMeeting) != nullptr; }))
        << "the meeting window did not come back; windows: " << Describe(windows).toStdString();

    // The whiteboard: the chooser's second item opens the board window.
    ASSERT_NO_FATAL_FAILURE(openChooser(QStringLiteral("10-share-d-chooser")));
    chooser = Find(windows, isChooser);
    ASSERT_TRUE(ClickIn(*chooser, chooser->rect.topLeft() + QPoint(70, 46)));
    ASSERT_TRUE(WaitFor([&] { return LastShown(me) == QLatin1String("10"); }))
        << "the room was not told of the whiteboard";
    ASSERT_TRUE(WaitFor([&] { return Find(windows = Windows(), isBoard) != nullptr; }))
        << "no whiteboard window; windows: " << Describe(windows).toStdString();
    const XWindow board = *Find(windows, isBoard);
    const QPoint from = board.rect.center() - QPoint(100, 50);
    ASSERT_TRUE(PointerOn(board, from));
    Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
             QString::number(from.x() + 80), QString::number(from.y() + 40), QStringLiteral("mousemove"),
             QString::number(from.x() + 160), QString::number(from.y() + 100), QStringLiteral("mouseup"),
             QStringLiteral("1")});
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("10-share-e-whiteboard")));
    // The board window's close button, at the right end of its title bar.
    ASSERT_TRUE(ClickIn(board, board.rect.topLeft() + QPoint(board.rect.width() - 22, 15)));
    ASSERT_TRUE(WaitFor([&] { return LastShown(me) == QLatin1String("0"); })) << "the whiteboard share did not end";
    ASSERT_TRUE(WaitFor([&] {
        windows = Windows();
        return Find(windows, IsMeeting) != nullptr && Find(windows, isBoard) == nullptr;
    })) << "windows: "
        << Describe(windows).toStdString();
    ASSERT_NO_FATAL_FAILURE(Shot(QStringLiteral("10-share-f-back")));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
