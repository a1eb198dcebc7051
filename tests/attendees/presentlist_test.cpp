// The attendee panel and its delegate: row order, the title count, and the
// host's room commands (mute all, lock, marking) and a participant's
// presenter requests, as the room receives them.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

#include "attendeefixture.h"
#include "attendees/attendeeservices.h"
#include "attendees/presentcell.h"
#include "attendees/presenterdata.h"
#include "attendees/presentlistdelegate.h"
#include "attendees/presentlistui.h"
#include "shell/cvllanguagemanager.h"
#include "vlclock/vldelaytimer.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/vllabel.h"
#include "widgets/vllistview.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

class PresentListTest : public AttendeeTest {
protected:
    // The keys of the rows in the order shown.
    static std::vector<DWORD> Order(PresentListDelegate& list) {
        // The rows are sorted explicitly, so the result does not depend on when the list would do
        // it by itself. Each key is the user id in decimal.
        list.sortData(false);
        std::vector<DWORD> ids;
        for (VLListViewData* item : list.viewDataList()) ids.push_back(item->key().toUInt());
        return ids;
    }
};

TEST_F(PresentListTest, RowsGoLocalHostPresenterAttendeesThenByNameLatinBeforeChinese) {
    SetLocal(50);
    // The list has to exist before the users come in. Add announces each entry unless its second
    // argument is false, and that announcement is what creates the row.
    PresentListDelegate list;
    Add({10, u"zoe", 2});
    Add({11, u"\u5f20\u4e09", 2});  // Zhang San
    Add({12, u"Zed", 2});
    Add({13, u"\u674e\u56db", 2});     // Li Si
    Add({14, u"Bob", 2, /*data*/ 2});  // presenter
    Add({15, u"Host", 3});
    Add({16, u"", 2});
    Add({17, u"guest", 0});  // right 0: priority 0
    Add({50, u"me", 2});
    // 50: 16+1; 15: 8; 14: 4+1; then right 2 by name: "Zed" < "zoe" (byte
    // order), both before the Chinese names, "li si" < "zhang san"; the empty
    // name compares equal to all and keeps its place after its last "less".
    const std::vector<DWORD> order = Order(list);
    ASSERT_EQ(9u, order.size());
    EXPECT_EQ((std::vector<DWORD>{50, 15, 14}), std::vector<DWORD>(order.begin(), order.begin() + 3));
    // The row with the empty name has no fixed place among the attendees, so only the four named
    // ones are compared.
    std::vector<DWORD> named;
    for (DWORD id : order)
        if (id == 10 || id == 11 || id == 12 || id == 13) named.push_back(id);
    EXPECT_EQ((std::vector<DWORD>{12, 10, 13, 11}), named);
    // Without the attendee bit the guest has priority 0 and comes after every other row, whatever
    // the name.
    EXPECT_EQ(17u, order.back());
}

TEST(PresenterDataName, OrderTable) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool less;
    };
    const Case cases[] = {
        {u"Anna", u"anna", true},            // capitals first (byte order)
        {u"anna", u"Anna", false},           // and not back
        {u"zed", u"\u674e", true},           // Latin before Chinese
        {u"\u674e", u"zed", false},          // and not back
        {u"\u674e", u"\u5f20", true},        // li < zhang
        {u"", u"Anna", false},               // an empty name is never less
        {u"Anna", u"", false},               // nor greater
        {u"Anna", u"Anna", false},           // equal names: neither
        {u"", u"", false},                   // two empty names
        {u"", u"\u674e", false},             // empty against Chinese
        {u"7 Anna", u"Anna", true},          // digits before letters
        {u"Ann Li", u"Ann-Li", true},        // ' ' before '-'
        {u"Ann-Li", u"Ann Li", false},       // and not back
        {u"Zed", u"Ann\u674e", true},        // one reading puts a name after the Latin ones
        {u"Ann\u674e", u"Zed", false},       // and not back
        {u"Ann\u674e", u"Ann\u5f20", true},  // "annli" < "annzhang"
        {u"\u00e9", u"\u674e", true},        // no reading: with the Latin names
    };
    // Most pairs are tried in both directions, because the comparison must not call both names
    // less. False both ways means a tie, as for equal names and for an empty name against Anna.
    for (const Case& c : cases) {
        EXPECT_EQ(c.less, PresenterData::nameLessThan(QString::fromUtf16(c.a), QString::fromUtf16(c.b)))
            << QString::fromUtf16(c.a).toStdString() << " < " << QString::fromUtf16(c.b).toStdString();
    }
}

TEST(PresenterDataKey, FollowsTheUserId) {
    // The largest value would come out as -1 if it passed through a signed 32-bit number, so it
    // has to read 4294967295.
    for (DWORD id : {DWORD(0), DWORD(7), DWORD(10), DWORD(1001), DWORD(123456789), std::numeric_limits<DWORD>::max()}) {
        RoomUserInfo info;
        info.UserID = id;
        PresenterData item(info);
        EXPECT_EQ(QString::number(id), item.key());
        // Flipping the lowest bit always gives a different id, for example 7 becomes 6 and 10
        // becomes 11. The key must be rebuilt with the new record, or the row would be found under
        // the old user.
        info.UserID = id ^ 1u;
        item.setUserInfo(info);
        EXPECT_EQ(QString::number(id ^ 1u), item.key());
    }
    EXPECT_EQ(QStringLiteral("0"), PresenterData().key());
}

TEST(AttendeeServicesText, FromWideGivesWhatQtsUtf16DecodingGives) {
    const std::u16string cases[] = {
        u"",
        u"participant a",
        u"\u5f20\u4e09 / Zhang",
        std::u16string(300, u'\u674e'),
        std::u16string(u"a\0b", 3),
        u"x\U0001F600",
        u"\xD800x",     // a lone surrogate stays
        u"a\uFEFF",     // a mark inside the text stays
        u"\uFEFFname",  // Qt drops a leading byte-order mark
        u"\uFFFEname",  // and reads the rest byte-swapped after a swapped one
        u"\uFEFF",
    };
    for (const std::u16string& c : cases) {
        // Qt's own conversion is the reference. The string with an embedded zero is built with its
        // length, because the character would otherwise end it.
        const QString expected = QString::fromStdU16String(c);
        const QString got = AttendeeServices::fromWide(c);
        EXPECT_EQ(expected, got) << expected.toStdString();
        // An empty and a null QString compare equal, so the check above cannot tell them apart and
        // this one has to.
        EXPECT_EQ(expected.isNull(), got.isNull());
    }
}

TEST_F(PresentListTest, PriorityBitsFollowAudioAndPresenterChanges) {
    SetLocal(kHost);
    PresentListDelegate list;
    Add({kHost, u"Host", 3});
    Add({20, u"Ann", 2});
    Add({21, u"Cy", 2, 0, /*audio*/ 2});  // microphone on: bit 2 at entry
    // The pointers are used until the end of the test, which relies on state changes updating a
    // row in place and not replacing it.
    PresenterData* ann = list.entry(20);
    PresenterData* cy = list.entry(21);
    ASSERT_TRUE(ann && cy);
    EXPECT_EQ(1, ann->priority());
    // The attendee bit 1 and the microphone bit 2 add up to 3.
    EXPECT_EQ(3, cy->priority());

    struct Step {
        BYTE audio;
        qint64 priority;
    };
    // Audio states 1 and 2 set the microphone bit and 0 and 3 clear it, so the priority moves
    // between 1 and 3. The signal's value is enough here, since the room's record is not changed.
    for (const Step& s : {Step{2, 3}, Step{3, 1}, Step{1, 3}, Step{0, 1}}) {
        emit meeting.userAudioState(20, s.audio);
        EXPECT_EQ(s.priority, ann->priority()) << "audio " << int(s.audio);
        EXPECT_EQ(s.audio, ann->audioState());
    }
    // The controller announces a data-state change, then hostNotifySignal.
    Change(20, [](RoomUserInfo& r) { r.DataState = 2; });
    // The signal carries only the id, so the row takes the new data state from the room's record.
    // The record therefore has to be changed before the signal.
    emit meeting.hostNotifySignal(20);
    EXPECT_EQ(1 + 4, ann->priority());
    Change(20, [](RoomUserInfo& r) { r.DataState = 0; });
    emit meeting.hostNotifySignal(20);
    EXPECT_EQ(1, ann->priority());
    Change(20, [](RoomUserInfo& r) {
        r.Right = 1;
        r.DataState = 2;
    });
    emit meeting.hostNotifySignal(20);
    EXPECT_EQ(1, ann->priority());  // right 1 changes nothing
    // Ann would come before Cy by name, but priority goes first, and Cy's microphone bit gives 3
    // against Ann's 1.
    EXPECT_EQ((std::vector<DWORD>{kHost, 21, 20}), Order(list));
}

TEST_F(PresentListTest, EnterTwiceAndBoundTerminalsAddNoRows) {
    PresentListDelegate list;
    Add({20, u"Ann", 2});
    RoomUserInfo again = Record({20, u"Ann again", 2});
    // The repeated entry has the same id and another name. It adds no row, and the existing one
    // keeps its first name.
    emit meeting.userEnter(again);
    Person terminal{30, u"Desk phone", 2};
    // A terminal of type 8 is bound to a participant, so it is announced like a user but gets no
    // row.
    terminal.terminalType = 8;
    Add(terminal);
    EXPECT_EQ(1, list.userCount());
    EXPECT_EQ(u"Ann", list.entry(20)->name().toStdU16String());
    RoomUserInfo gone = Record({20, u"Ann", 2});
    emit meeting.userLeave(gone);
    EXPECT_EQ(0, list.userCount());
    // After the user has left, the lookup finds no row and falls back to 0.
    EXPECT_EQ(0, list.audioStateOf(20));
}

TEST_F(PresentListTest, TitleCountsRowsAndLeavesBoundTerminalsOut) {
    SetLocal(kHost);
    PresentListUI panel;
    QSignalSpy counts(&panel, &PresentListUI::sig_refreshTitleCount);
    EXPECT_EQ(QStringLiteral("参会人(0)"), panel.titleBar()->titleLabel()->text());
    // The panel hears of entries only once it is connected, so this comes before the first Add.
    panel.connectMeetingSignals();
    Add({kHost, u"Host", 3});
    EXPECT_EQ(QStringLiteral("参会人(1)"), panel.titleBar()->titleLabel()->text());
    Person terminal{30, u"Desk phone", 2};
    terminal.terminalType = 8;
    // The terminal must not merely leave the number unchanged: the count signal must not be
    // emitted at all.
    const int before = counts.count();
    Add(terminal);
    EXPECT_EQ(before, counts.count());
    Add({20, u"Ann", 2, 0, 1});
    ASSERT_FALSE(counts.isEmpty());
    // The host and Ann make two, although three entries were announced.
    EXPECT_EQ(2, counts.last().at(0).toInt());
    EXPECT_EQ(1, panel.userAudioState(20));
    EXPECT_EQ(0, panel.userAudioState(999));
}

TEST_F(PresentListTest, TitleFollowsALanguageSwitchAndCountsPastNine) {
    QTemporaryDir dir;
    QFile en(dir.filePath(QStringLiteral("win_mac_en.strings")));
    ASSERT_TRUE(en.open(QIODevice::WriteOnly));
    en.write("\"VL10162\" = \"Participants\";\n");
    // Closing writes the buffered text to disk. The language manager opens the file by its name
    // and could otherwise find it empty.
    en.close();
    CVLLanguageManager* languages = CVLLanguageManager::getInstance();
    languages->addLanguageFile(QStringLiteral("en"), en.fileName(), false);
    SetLocal(kHost);
    PresentListUI panel;
    panel.connectMeetingSignals();
    // Ids 100 to 111 make twelve rows, enough for a number of two digits.
    for (DWORD id = 100; id < 112; ++id) Add({id, u"P", 2});
    EXPECT_EQ(QStringLiteral("参会人(12)"), panel.titleBar()->titleLabel()->text());
    ASSERT_TRUE(languages->switchLanguage(QStringLiteral("en"), 1));
    // Nobody enters or leaves during the switch, so the panel has to rebuild the title from the
    // count it already has.
    EXPECT_EQ(QStringLiteral("Participants(12)"), panel.titleBar()->titleLabel()->text());
    RoomUserInfo gone = Record({105, u"P", 2});
    emit meeting.userLeave(gone);
    EXPECT_EQ(QStringLiteral("Participants(11)"), panel.titleBar()->titleLabel()->text());
}

TEST_F(PresentListTest, ButtonsByRole) {
    struct Case {
        BYTE right;
        bool hostButtons;
    };
    for (const Case& c : {Case{3, true}, Case{2, false}}) {
        // Both cases use the same id with a different right, so the first record has to go before
        // the second is added.
        room.users.Clear();
        Add({kMe, u"Me", c.right}, false);
        SetLocal(kMe);
        PresentListUI panel;
        // The user was added without an announcement, so on connecting the panel must read the
        // role from the room and cannot wait for an entry signal.
        panel.connectMeetingSignals();
        EXPECT_EQ(c.hostButtons, !panel.muteAllButton()->isHidden());
        EXPECT_EQ(c.hostButtons, !panel.lockButton()->isHidden());
        EXPECT_EQ(c.hostButtons, !panel.markButton()->isHidden());
        // The presenter button shows exactly when the host's buttons do not, as the host has no
        // need to ask for the role.
        EXPECT_EQ(!c.hostButtons, !panel.presenterButton()->isHidden());
    }
}

TEST_F(PresentListTest, MuteAllSendsOneRequestForTheAttendeeWithMicrophoneOn) {
    SetLocal(kHost);
    Add({kHost, u"Host", 3, 0, 2}, false);
    Add({21, u"Presenter", 2, 2, 2}, false);
    Add({22, u"Talker", 2, 0, 2}, false);
    Add({23, u"Quiet", 2, 0, 0}, false);
    Add({24, u"Asking", 2, 0, 1}, false);
    PresentListUI panel;
    panel.connectMeetingSignals();
    Sent();
    // The host and the presenter are passed over although their microphones are on, and user 23 is
    // already at 0. That leaves user 22 with audio state 2 and user 24 with 1, so a waiting
    // request to speak is cleared as well.
    panel.muteAllButton()->click();
    // In the core's participant order; the set is what matters.
    std::vector<std::string> sent = Sent();
    std::sort(sent.begin(), sent.end());
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("6509 UserID=22 Audio{ID=1 State=0}", sent[0]);
    EXPECT_EQ("6509 UserID=24 Audio{ID=1 State=0}", sent[1]);
}

TEST_F(PresentListTest, LockFollowsTheRoomNotTheProcess) {
    SetLocal(kHost);
    Add({kHost, u"Host", 3}, false);
    {
        PresentListUI panel;
        panel.connectMeetingSignals();
        panel.lockButton()->click();
        // The button's state shows the lock, while its tooltip names what the next click does, so
        // a locked room offers to let everyone in.
        EXPECT_EQ(1, panel.lockButton()->qssState());
        EXPECT_EQ(QStringLiteral("允许全部进入"), panel.lockButton()->toolTip());
    }
    // The next meeting's room is unlocked: the first click locks it.
    Sent();
    // The first panel is gone by now. If the lock were remembered outside the room, the new panel
    // would start as locked and its first click would send an unlock.
    room.room.Lock = 0;
    PresentListUI next;
    next.connectMeetingSignals();
    EXPECT_EQ(0, next.lockButton()->qssState());
    next.lockButton()->click();
    // A room locked elsewhere: the button follows, and the click unlocks.
    emit meeting.setRoomLock(0);
    EXPECT_EQ(0, next.lockButton()->qssState());
    emit meeting.setRoomLock(1);
    // A language change sets the texts again, and the tooltip must then be chosen by the current
    // lock and not fall back to the unlocked one.
    next.onLanguageChanged();
    EXPECT_EQ(QStringLiteral("允许全部进入"), next.lockButton()->toolTip());
    next.lockButton()->click();
    EXPECT_EQ(QStringLiteral("锁定会议室"), next.lockButton()->toolTip());
    // Only the two clicks send anything. The two setRoomLock signals update the button without
    // echoing a request back to the room.
    EXPECT_EQ((std::vector<std::string>{"6510 Lock=1", "6510 Lock=0"}), Sent());
}

TEST_F(PresentListTest, MarkingGrantsOnlyAtZeroAndRevokesOnlyNonHostsAtTwo) {
    SetLocal(kHost);
    Add({kHost, u"Host", 3, 0, 0, /*wb*/ 2}, false);
    Add({21, u"A", 2, 0, 0, 0}, false);
    Add({22, u"B", 2, 0, 0, 2}, false);
    Add({23, u"C", 2, 0, 0, 1}, false);  // another state is left alone
    PresentListUI panel;
    panel.connectMeetingSignals();
    Sent();
    // User 21 at 0 is the only one granted, since the host and user 22 already have 2. The
    // room-wide value follows after the single grants.
    panel.markButton()->click();
    EXPECT_EQ(1, panel.markButton()->qssState());
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=21 WBMarkState=2",
                                        "6519 DataItem{ItemID=0 RoomData{AllowAllWBMark=2}}"}),
              Sent());
    // The grant was only recorded and user 21's state is still 0, so the revocation finds just the
    // host and user 22 at 2, and the host is left out.
    panel.markButton()->click();
    EXPECT_EQ(0, panel.markButton()->qssState());
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=22 WBMarkState=0",
                                        "6519 DataItem{ItemID=0 RoomData{AllowAllWBMark=0}}"}),
              Sent());
}

TEST_F(PresentListTest, MarkingButtonFollowsTheRoomsAllowAllValueNotAnyUser) {
    SetLocal(kHost);
    Add({kHost, u"Host", 3}, false);
    PresentListUI panel;
    panel.connectMeetingSignals();
    // One user's marking state says nothing about the whole room, so the button must stay as it
    // is, both here and when that user goes back to 0.
    emit meeting.userWBMarkState(21, 2);
    EXPECT_EQ(0, panel.markButton()->qssState());
    emit meeting.allowAllWBMarkState(2);
    EXPECT_EQ(1, panel.markButton()->qssState());
    emit meeting.userWBMarkState(21, 0);
    EXPECT_EQ(1, panel.markButton()->qssState());
    // As with the lock, setting the texts again must keep the tooltip that belongs to the current
    // state.
    panel.onLanguageChanged();
    EXPECT_EQ(QStringLiteral("禁止白板标注"), panel.markButton()->toolTip());
    emit meeting.allowAllWBMarkState(0);
    EXPECT_EQ(0, panel.markButton()->qssState());
}

TEST_F(PresentListTest, PresenterButtonGuardAndAnswers) {
    // The manual clock is made before the panel, so the guard runs on it and advance() takes the
    // place of real waiting.
    VLManualClock clock;
    SetLocal(kMe);
    Add({kHost, u"Host", 3}, false);
    Add({kMe, u"Me", 2}, false);
    PresentListUI panel;
    panel.connectMeetingSignals();
    Sent();
    // The first click sends the request and starts the guard, and the second is dropped while the
    // guard runs. The button shows the pending state 1 at once, without waiting for the room.
    panel.presenterButton()->click();
    panel.presenterButton()->click();  // within the guard
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=1002 DataState=1"}), Sent());
    EXPECT_EQ(1, panel.presenterButton()->qssState());
    // One millisecond before the guard ends a click is still ignored, which also shows that the
    // dropped click did not send later.
    clock.advance(PresentListUI::kApplyGuardMs - 1);
    panel.presenterButton()->click();
    EXPECT_TRUE(Sent().empty());
    // The host refuses: the notification stops the guard and resets the button.
    emit meeting.userDataState(kMe, 0);
    emit meeting.hostNotifySignal(kMe);
    EXPECT_FALSE(panel.applyGuard()->isActive());
    EXPECT_EQ(0, panel.presenterButton()->qssState());
    // Granted: the button shows the presenter state and the host's tools.
    Change(kMe, [](RoomUserInfo& r) { r.DataState = 2; });
    emit meeting.userDataState(kMe, 2);
    emit meeting.hostNotifySignal(kMe);
    EXPECT_EQ(2, panel.presenterButton()->qssState());
    EXPECT_FALSE(panel.muteAllButton()->isHidden());
    EXPECT_FALSE(panel.markButton()->isHidden());
    // A presenter gets mute all and marking, but locking the room stays with the host.
    EXPECT_TRUE(panel.lockButton()->isHidden());
    // Giving it back asks for data state 0.
    panel.presenterButton()->click();
    // The request goes out at once because the refusal had already ended the guard. A guard still
    // running would have swallowed this click.
    EXPECT_EQ((std::vector<std::string>{"6509 UserID=1002 DataState=0"}), Sent());
    // A full guard period after the last click the timer is over, this time by running out and not
    // through a notification.
    clock.advance(PresentListUI::kApplyGuardMs);
    EXPECT_FALSE(panel.applyGuard()->isActive());
}

TEST_F(PresentListTest, NoContainerSendsNothingButStartsTheGuard) {
    VLManualClock clock;
    PresentListUI panel;
    // The container is taken away after the panel was built, so each click handler has to find out
    // for itself that there is no room.
    AttendeeServices::setContainer(nullptr);
    panel.muteAllButton()->click();
    panel.lockButton()->click();
    panel.markButton()->click();
    panel.presenterButton()->click();
    // The guard starts with the click and not with a request that was sent, so it runs even though
    // nothing could go out.
    EXPECT_TRUE(panel.applyGuard()->isActive());
    // The lock button keeps its state, since without a room nothing was locked.
    EXPECT_EQ(0, panel.lockButton()->qssState());
    // The container is shared by the whole process, so the fixture's room is put back before the
    // record is read and the fixture is torn down.
    AttendeeServices::setContainer(&room);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
