// The split-screen dialog in a real meeting of three on the local conference
// server: the program's client and two scripted participants. Two chosen
// for the second display are exactly what the controller shows there; one
// leaving drops from the row's count.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "actions_join/meetingperson.h"
#include "devices/r7appcontext.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "devices/screens/r7screensetting.h"
#include "devices/screens/r7screensettingcell.h"
#include "devices/screens/r7sscreenlistdelegate.h"
#include "devices/screens/r7sscreenselect.h"
#include "meetingclient.h"
#include "meetingfixture.h"
#include "shell/meetingscreens.h"
#include "widgets/vllistviewdata.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

// Takes one client through a conference with two scripted participants, from picking both for a
// second display to one of them leaving. SetUp starts the local peer, builds three engines against
// it and points R7AppContext at the client's container and manager; the test then enters the
// three, picks from inside the chooser and compares the row's users with the controller's. Joins
// and leaves arrive through the server, so the test waits for their effect before it goes on.
const QRect kTwoScreens[] = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};

class SplitScreenMeetingTest : public joinengine::PeerTest {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        // Display 0 is made the primary, which leaves display 1 as the one row the page should
        // have.
        MeetingScreens::setScreensOverride(QVector<QRect>(kTwoScreens, kTwoScreens + 2), 0);
        StartPeer(kConfig);
        m_alice = std::make_unique<Person>();
        m_bob = std::make_unique<Person>();
        m_client = std::make_unique<Client>();
        ASSERT_TRUE(m_alice->engine.Init(m_host, m_peer->AddrLink(), u"alice"));
        m_alice->engine.SetAccount("alice-pw");
        ASSERT_TRUE(m_bob->engine.Init(m_host, m_peer->AddrLink(), u"Bob"));
        ASSERT_TRUE(m_client->engine.Init(m_host, m_peer->AddrLink(), u"Guest"));
        R7AppContext::setDataContainer(&m_client->engine.container);
        R7AppContext::setMeetingManager(&m_client->manager);
    }
    void TearDown() override {
        // Both pointers lead into m_client, so they are cleared before it is destroyed; the
        // engines go before the peer they talk to.
        R7AppContext::setDataContainer(nullptr);
        R7AppContext::setMeetingManager(nullptr);
        m_client.reset();
        m_bob.reset();
        m_alice.reset();
        StopPeer();
        MeetingScreens::setScreensOverride({}, 0);
        VlMeetingStatus::destroyInstance();
    }
    // The participants the client knows.
    size_t known() {
        std::vector<RoomUserInfo> list;
        // The list includes the client itself, so the full room counts 3.
        m_client->engine.container.GetUserManager()->GetUserList(list, kUserListWithLocal);
        return list.size();
    }

    std::unique_ptr<Person> m_alice, m_bob;
    std::unique_ptr<Client> m_client;
};

TEST_F(SplitScreenMeetingTest, TwoChosenForTheSecondDisplayAreShownThereAndALeaverDrops) {
    ASSERT_TRUE(m_alice->Enter(kNumber)) << m_alice->engine.notify.Ending();
    ASSERT_TRUE(m_bob->Enter(kNumber)) << m_bob->engine.notify.Ending();
    ASSERT_TRUE(m_client->Enter(kNumber)) << m_client->engine.notify.Ending();
    ASSERT_TRUE(WaitUntil([&] { return known() == 3; }, 10000));
    ExtraScreenSettingDialog* dialog = m_client->manager.getExtraScreenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->refresh();
    R7ScreenSetting* page = dialog->page();
    ASSERT_EQ(page->rowIndices(), QList<int>({1}));
    page->row(1)->switchBox()->setChecked(true);
    // The row is looked up again after the switch, because turning it on can rebuild the rows and
    // leave an earlier pointer stale.
    R7ScreenSettingCell* row = page->row(1);
    ASSERT_TRUE(row->switchBox()->isChecked());

    const DWORD alice = m_alice->id, bob = m_bob->id;
    QStringList listed;
    // Queued before the click below, which does not return until the chooser closes: the timer
    // fires in the chooser's own event loop, while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        R7SScreenSelect* chooser = page->chooser();
        for (VLListViewData* d : chooser->delegate()->viewDataList()) listed << d->key();
        RoomUserInfo a, b;
        m_client->engine.container.GetUserManager()->GetUser(alice, a);
        m_client->engine.container.GetUserManager()->GetUser(bob, b);
        emit chooser->delegate()->sig_clickRoomUser(a);
        emit chooser->delegate()->sig_clickRoomUser(b);
        chooser->okButton()->click();
    });
    row->selectVideoButton()->click();
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(row->users(), QVector<long>({long(alice), long(bob)}));
    EXPECT_EQ(m_client->manager.getUserByScreenID(1), QVector<long>({long(alice), long(bob)}));
    // The choice for display 1 must not spill over to the primary.
    EXPECT_TRUE(m_client->manager.getUserByScreenID(0).isEmpty());

    m_bob->Leave();
    // Waits on the row and not on known(), since the row's own reaction to the leave is what is
    // checked.
    ASSERT_TRUE(WaitUntil([&] { return row->users().size() == 1; }, 10000));
    EXPECT_EQ(row->users(), QVector<long>({long(alice)}));
    EXPECT_EQ(row->videoRadio()->text(), QStringLiteral("视频(1)"));
}

}  // namespace
