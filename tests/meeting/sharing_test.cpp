// Sharing end to end on the local conference server and its media stand-in:
// the host enters holding the data right and gives it away from the attendee
// menu; the host, made presenter, shares its screen through the share chooser and
// the floating share toolbar (the room sees DataActive 1 and screen state 2;
// pause writes 0 to both, resume 1 and 2, stop 0 to both), shares the
// whiteboard (10, then 0), and a participant who is not the presenter is
// refused and keeps the meeting window. A second participant sees what the
// room is told.
#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "attendees/attendeeservices.h"
#include "attendees/presentcellmenu.h"
#include "meeting/meetingui.h"
#include "meetingfixture.h"
#include "meetingservers.h"
#include "panels/floatingwindow.h"
#include "panels/sharechooseui.h"
#include "panels/sharelistform.h"
#include "shell/meetingscreens.h"
#include "tools/meetingtoolbar.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vlsnapframe.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

class SharingTest : public MeetingServersTest {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        // One screen of at most 1080P, whatever the test display is.
        MeetingScreens::setScreensOverride({QRect(0, 0, 1280, 720)}, 0);
        conferencepeer::Options options;
        // What the server took: "<sender> <message> <field>=<value>" for the
        // window state and the screen state.
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            const int id = joinengine::CmdId(cmd);
            if (id == kBarrierCmd) {
                std::lock_guard<std::mutex> guard(m_seenMu);
                m_seen.clear();
                m_settled = true;
                return;
            }
            for (const char* field : {"DataActive", "VNCState"}) {
                const TiXmlElement* e = cmd.FirstChildElement(field);
                const char* value = e ? e->Attribute("val") : nullptr;
                if (!value) continue;
                std::lock_guard<std::mutex> guard(m_seenMu);
                m_seen.push_back(std::to_string(sender) + " " + std::to_string(id) + " " + field + "=" + value);
            }
        };
        ASSERT_NO_FATAL_FAILURE(StartServers(options));
        ASSERT_NO_FATAL_FAILURE(MakeHost());
        DataRightWatch watch(*m_host);
        ASSERT_TRUE(m_host->Enter(kNumber)) << m_host->engine.notify.Ending();
        ASSERT_TRUE(watch.Settle([this] {
            std::lock_guard<std::mutex> guard(m_seenMu);
            return m_settled;
        }));
        ASSERT_NO_FATAL_FAILURE(MakeGuest());
        ASSERT_TRUE(m_guest->Enter(kNumber)) << m_guest->engine.notify.Ending();
    }
    void TearDown() override {
        StopClients();
        StopServers();
        MeetingScreens::setScreensOverride({}, 0);
        VlMeetingStatus::destroyInstance();
    }
    // The host's values of a field the server took, oldest first.
    std::vector<std::string> Took(const std::string& field) {
        std::lock_guard<std::mutex> guard(m_seenMu);
        std::vector<std::string> out;
        const std::string prefix = std::to_string(HostId()) + " ";
        for (const std::string& line : m_seen) {
            const size_t at = line.find(" " + field + "=");
            if (line.rfind(prefix, 0) == 0 && at != std::string::npos)
                out.push_back(line.substr(at + field.size() + 2));
        }
        return out;
    }
    bool TookExactly(const std::string& field, const std::vector<std::string>& values) {
        return WaitUntil([&] { return Took(field) == values; }, 5000);
    }
    // The host becomes the presenter (or stops being it): its own record
    // changes, the room is told and the guest learns it. The room tells the
    // host too, and its meeting window answers a presenter's state with a
    // layout write (in the same signal); a barrier then puts that behind what
    // the test counts.
    void SetHostDataState(BYTE state) {
        IConfDataContainer& c = m_host->engine.container;
        RoomUserInfo local;
        ASSERT_EQ(c.GetUserManager()->GetLocalUser(local), 1);
        local.DataState = state;
        c.GetUserManager()->ModifyUser(local.UserID, local);
        bool told = false;
        QObject context;
        QObject::connect(&m_host->manager, &CMeetingManager::userDataState, &context, [&](DWORD id, BYTE now) {
            if (id == HostId() && now == state) told = true;
        });
        c.GetMsgWriter()->WriteUserDataState(HostId(), state);
        ASSERT_TRUE(WaitUntil([&] { return told; }));
        {
            std::lock_guard<std::mutex> guard(m_seenMu);
            m_settled = false;
        }
        c.GetMsgWriter()->WriteReqChairRight(0, u"");
        ASSERT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(m_seenMu);
            return m_settled;
        }));
        ASSERT_TRUE(WaitUntil([&] {
            RoomUserInfo host;
            return m_guest->engine.container.GetUserManager()->GetUser(HostId(), host) == 1 && host.DataState == state;
        }));
    }
    BYTE GuestSeesHostVnc() {
        RoomUserInfo host;
        m_guest->engine.container.GetUserManager()->GetUser(HostId(), host);
        return host.VNCState;
    }

    bool m_settled = false;
};

using Strings = std::vector<std::string>;

// The host enters holding the data right, so its toolbar offers the share
// button with nothing done; giving the right to a participant from the
// attendee menu takes the button away (the server tells the host it lost the
// right), and the right given back brings it again.
TEST_F(SharingTest, TheHostEntersWithTheShareButtonAndGivesTheRightFromTheMenu) {
    CMeetingManager& manager = m_host->manager;
    IUserManager* users = m_host->engine.container.GetUserManager();
    MeetingToolbar* toolbar = manager.getMeetingToolbar();
    ASSERT_NE(nullptr, toolbar);
    // The program wires the toolbar to its one controller; this test's
    // controller is its own. The host's mode, as the meeting window sets it.
    QObject::connect(&manager, &CMeetingManager::userDataState, toolbar, &MeetingToolbar::onUserDataState);
    toolbar->switchTo(0);
    auto localData = [&] {
        RoomUserInfo local;
        return users->GetLocalUser(local) == 1 ? int(local.DataState) : -1;
    };
    EXPECT_EQ(2, localData());
    EXPECT_FALSE(toolbar->shareBtn()->isHidden());

    const DWORD guest = m_guest->engine.container.GetUserManager()->GetLocalUserID();
    ASSERT_TRUE(WaitUntil([&] {
        RoomUserInfo r;
        return users->GetUser(guest, r) == 1;
    }));
    // The menu reaches the meeting through the program's container; here,
    // through this host's.
    AttendeeServices::setContainer(&m_host->engine.container);
    struct Unset {
        ~Unset() { AttendeeServices::setContainer(nullptr); }
    } unset;
    presentCellMenu* menu = presentCellMenu::instance();
    menu->setTargetUser(guest);
    menu->showPopup();
    ASSERT_TRUE(menu->isVisible());
    // The presenter item, the top third.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    ASSERT_TRUE(WaitUntil([&] { return localData() == 0; }, 5000));
    EXPECT_TRUE(toolbar->shareBtn()->isHidden());
    ASSERT_TRUE(WaitUntil([&] {
        RoomUserInfo r;
        return m_guest->engine.container.GetUserManager()->GetLocalUser(r) == 1 && r.DataState == 2;
    }));

    m_guest->engine.container.GetMsgWriter()->WriteUserDataState(guest, 0);
    ASSERT_TRUE(WaitUntil([&] { return localData() == 2; }, 5000));
    EXPECT_FALSE(toolbar->shareBtn()->isHidden());
}

TEST_F(SharingTest, PresenterSharesPausesResumesAndStopsTheScreen) {
    SetHostDataState(2);
    CMeetingManager& manager = m_host->manager;
    ShareChooseUI* chooser = manager.getShareChooseUi();
    FloatingWindow* bar = manager.getFloatingWindow();
    ASSERT_NE(nullptr, chooser);
    ASSERT_NE(nullptr, bar);
    // One screen: the pick is the primary one, without the picker.
    chooser->shareScreenBtnClicked();
    ASSERT_EQ(manager.getShareMode(), 2);
    ASSERT_TRUE(bar->isScreenHostRunning()) << "the screen host stand-in did not start";
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(manager.getMeetingUi()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return Took("DataActive") == Strings{"1"}; }, 5000)) << Took("DataActive").size();
    ASSERT_TRUE(WaitUntil([&] { return !Took("VNCState").empty() && Took("VNCState").back() == "2"; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return GuestSeesHostVnc() == 2; }, 5000));

    bar->pauseShareBtn()->click();
    ASSERT_TRUE(TookExactly("DataActive", {"1", "0"}));
    ASSERT_TRUE(WaitUntil([&] { return Took("VNCState").back() == "0"; }, 5000));
    EXPECT_EQ(manager.getShareMode(), 2);  // paused, still sharing
    bar->pauseShareBtn()->click();
    ASSERT_TRUE(TookExactly("DataActive", {"1", "0", "1"}));
    ASSERT_TRUE(WaitUntil([&] { return Took("VNCState").back() == "2"; }, 5000));

    bar->stopShareBtn()->click();
    ASSERT_TRUE(TookExactly("DataActive", {"1", "0", "1", "0"}));
    ASSERT_TRUE(WaitUntil([&] { return Took("VNCState").back() == "0"; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return GuestSeesHostVnc() == 0; }, 5000));
    EXPECT_EQ(manager.getShareMode(), 0);
    EXPECT_TRUE(manager.getMeetingUi()->isVisible());
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(SharingTest, PresenterSharesTheWhiteboard) {
    SetHostDataState(2);
    CMeetingManager& manager = m_host->manager;
    manager.switchToShareMode(true, true);
    ASSERT_EQ(manager.getShareMode(), 1);
    ASSERT_TRUE(TookExactly("DataActive", {"10"}));
    manager.getFloatingWindow()->stopBtnClicked();
    ASSERT_TRUE(TookExactly("DataActive", {"10", "0"}));
    EXPECT_EQ(manager.getShareMode(), 0);
    EXPECT_TRUE(Took("VNCState").empty());
}

// A participant watching another's whiteboard share: its window is
// maximised and its participants' video is handed to its share list, which
// shows; when the share ends the video is back in its window and the list
// closed.
TEST_F(SharingTest, TheViewersVideoGoesToItsShareListWhileAnotherShares) {
    // The guest presents: only the presenter's window state reaches the room.
    SetHostDataState(0);
    const DWORD guestId = m_guest->engine.container.GetUserManager()->GetLocalUserID();
    m_host->engine.container.GetMsgWriter()->WriteUserDataState(guestId, 2);
    ASSERT_TRUE(WaitUntil([&] {
        RoomUserInfo guest;
        return m_host->engine.container.GetUserManager()->GetUser(guestId, guest) == 1 && guest.DataState == 2;
    }));
    CMeetingManager& viewer = m_host->manager;
    MeetingUI* window = viewer.getMeetingUi();
    ShareListForm* list = viewer.getFloatingWindow()->shareList();
    ASSERT_FALSE(window->isMaximizedOrFullScreen());
    IConfMsgWriter* writer = m_guest->engine.container.GetMsgWriter();
    writer->SetSessionID(m_guest->engine.container.GetMainSessionID());
    RoomWndState state;
    state.DataActive = 10;
    writer->WriteWndState(state, {}, 1);
    ASSERT_TRUE(WaitUntil([&] { return window->lastWndState().DataActive == 10; }, 5000));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->videoUi(), viewer.getMainVideoUi());
    state.DataActive = 0;
    writer->WriteWndState(state, {}, 1);
    ASSERT_TRUE(WaitUntil([&] { return window->lastWndState().DataActive == 0; }, 5000));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->videoUi(), nullptr);
    EXPECT_TRUE(window->isAncestorOf(viewer.getMainVideoUi()));
}

// The screen being shared goes away: the share ends as by its stop button;
// another screen going away changes nothing.
TEST_F(SharingTest, RemovingTheSharedScreenStopsTheShare) {
    SetHostDataState(2);
    CMeetingManager& manager = m_host->manager;
    manager.getShareChooseUi()->shareScreenBtnClicked();
    ASSERT_EQ(manager.getShareMode(), 2);
    ASSERT_TRUE(TookExactly("DataActive", {"1"}));
    const RECT r = manager.getFloatingWindow()->getSnapframe()->rect();
    const QRect shared(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    manager.shareScreenRemoved(shared.translated(shared.width() + 100, 0));
    EXPECT_EQ(manager.getShareMode(), 2);
    manager.shareScreenRemoved(shared);
    ASSERT_TRUE(TookExactly("DataActive", {"1", "0"}));
    EXPECT_EQ(manager.getShareMode(), 0);
    EXPECT_TRUE(manager.getMeetingUi()->isVisible());
}

// Not the presenter: the pick is refused with a word, nothing reaches the
// room and the meeting window stays.
TEST_F(SharingTest, NonPresenterIsRefusedAndKeepsTheMeetingWindow) {
    SetHostDataState(0);
    CMeetingManager& manager = m_host->manager;
    ASSERT_TRUE(manager.getMeetingUi()->isVisible());
    manager.getShareChooseUi()->shareScreenBtnClicked();
    EXPECT_EQ(manager.getShareMode(), 0);
    EXPECT_TRUE(manager.getMeetingUi()->isVisible());
    EXPECT_FALSE(manager.getFloatingWindow()->isVisible());
    // A share forced past the chooser ends itself.
    manager.switchToShareMode(true, false);
    ASSERT_TRUE(WaitUntil([&] { return manager.getShareMode() == 0; }, 5000));
    EXPECT_TRUE(manager.getMeetingUi()->isVisible());
    EXPECT_TRUE(Took("DataActive").empty());
    EXPECT_TRUE(Took("VNCState").empty());
}

}  // namespace
