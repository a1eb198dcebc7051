// The participant manager: order, name formatting, indexes, lists, trees, and
// ids the server names that the manager does not know.
#include "conference/usermanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "casename.h"
#include "config/testtracelogger.h"

namespace {

// AccessID is derived from the id, so user 5 has access id 1005 and terminal 20 has 1020; tests
// look up and bind by those numbers. Name and DisplayName start out equal. The remaining fields
// keep the defaults of RoomUserInfo, and expectations rest on that, such as a plain user not being
// offline or presenting.
RoomUserInfo User(DWORD id, const std::u16string& displayName = u"user") {
    RoomUserInfo u;
    u.UserID = id;
    u.AccessID = 1000 + id;
    u.DisplayName = displayName;
    u.Name = displayName;
    return u;
}

std::vector<DWORD> Ids(const std::vector<RoomUserInfo>& users) {
    std::vector<DWORD> ids;
    for (const RoomUserInfo& u : users) ids.push_back(u.UserID);
    return ids;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The room of the ordering example: 7 local, 3 offline, 5 seat 2, 9 seat 1,
// 4 level 5, 6 level 5 and host.
std::vector<RoomUserInfo> ExampleRoom() {
    std::vector<RoomUserInfo> users;
    users.push_back(User(7));
    RoomUserInfo offline = User(3);
    offline.Offline = 1;
    users.push_back(offline);
    RoomUserInfo seat2 = User(5);
    seat2.SeatList = 2;
    users.push_back(seat2);
    RoomUserInfo seat1 = User(9);
    seat1.SeatList = 1;
    users.push_back(seat1);
    RoomUserInfo level = User(4);
    level.UserLevel = 5;
    users.push_back(level);
    RoomUserInfo host = User(6);
    host.UserLevel = 5;
    host.Right = 3;
    users.push_back(host);
    return users;
}

// Sorting must give one result whatever the input order. The expected row reads: local user 7
// first although it has no seat, then seat 1 (user 9) and seat 2 (user 5), then the two level 5
// users with the higher Right first, and offline user 3 last.
TEST(UserManagerOrder, ExampleRoomSortsInTheKnownOrderFromEveryStartingOrder) {
    CUserManager manager;
    manager.SetLocalUserID(7);
    std::vector<RoomUserInfo> users = ExampleRoom();
    // std::next_permutation reaches all orders only when it starts from the lowest one under the
    // same comparison, so the room is first put in ascending id order. Six distinct ids then give
    // 720 rounds.
    std::sort(users.begin(), users.end(),
              [](const RoomUserInfo& a, const RoomUserInfo& b) { return a.UserID < b.UserID; });
    const std::vector<DWORD> expected = {7, 9, 5, 6, 4, 3};
    do {
        // SortUserList works in place. Sorting users itself would destroy the permutation that the
        // loop condition has to advance from.
        std::vector<RoomUserInfo> sorted = users;
        manager.SortUserList(sorted);
        ASSERT_EQ(expected, Ids(sorted));
    } while (std::next_permutation(users.begin(), users.end(),
                                   [](const RoomUserInfo& a, const RoomUserInfo& b) { return a.UserID < b.UserID; }));

    for (RoomUserInfo& u : ExampleRoom()) manager.AddUser(u);
    std::vector<RoomUserInfo> listed;
    manager.GetUserList(listed, kUserListWithOffline | kUserListWithGrouped | kUserListWithLocal);
    EXPECT_EQ(expected, Ids(listed));
}

struct CompareCase {
    const char* name;
    RoomUserInfo a;
    RoomUserInfo b;
    int expected;  // sign of CompareUser(a, b); CompareUser(b, a) must give the opposite
};

// Changes a copy and returns it, which lets a case be written as one expression inside Values. The
// lambdas capture nothing, so they convert to the plain function pointer.
RoomUserInfo With(RoomUserInfo u, void (*change)(RoomUserInfo&)) {
    change(u);
    return u;
}

class UserManagerCompare : public ::testing::TestWithParam<CompareCase> {};

// A sort needs a comparison that flips its sign when its arguments are swapped, so a pair is tried
// both ways. Local id 1 makes user 1 the local one, while users 2 and 3 are ranked by their other
// fields.
TEST_P(UserManagerCompare, GivesTheOrderBothWays) {
    CUserManager manager;
    manager.SetLocalUserID(1);
    const CompareCase& c = GetParam();
    EXPECT_EQ(c.expected, Sign(manager.CompareUser(c.a, c.b)));
    EXPECT_EQ(-c.expected, Sign(manager.CompareUser(c.b, c.a)));
}

// Several cases give the losing side a better value in a weaker key, which proves the precedence:
// offline "a" still follows online "z", and seat 9 still beats level 9. Read as signed, seat
// 0xFFFFFFFF is -1 and precedes seat 1. Names compare by code unit, so Z (0x5A) precedes b (0x62)
// and é (0xE9) follows z (0x7A). The last case has ids 2 and 3 yet expects 0, so the user id does
// not break ties.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserManagerCompare,
    ::testing::Values(
        // Two records of the local user are equal: the order stays a strict weak ordering.
        CompareCase{"local equals local", User(1, u"a"), User(1, u"b"), 0},
        CompareCase{"local before an online seated host", User(1),
                    With(User(2), [](RoomUserInfo& u) { u.SeatList = 1, u.Right = 3, u.UserLevel = 9; }), -1},
        CompareCase{"offline after online", With(User(2, u"a"), [](RoomUserInfo& u) { u.Offline = 1; }), User(3, u"z"),
                    1},
        CompareCase{"seated before seatless", With(User(2), [](RoomUserInfo& u) { u.SeatList = 9; }),
                    With(User(3), [](RoomUserInfo& u) { u.UserLevel = 9; }), -1},
        CompareCase{"seats compare signed", With(User(2), [](RoomUserInfo& u) { u.SeatList = 0xFFFFFFFFu; }),
                    With(User(3), [](RoomUserInfo& u) { u.SeatList = 1; }), -1},
        CompareCase{"higher level first", With(User(2), [](RoomUserInfo& u) { u.UserLevel = 2; }),
                    With(User(3), [](RoomUserInfo& u) { u.UserLevel = 1, u.Right = 3; }), -1},
        CompareCase{"higher right first", With(User(2, u"z"), [](RoomUserInfo& u) { u.Right = 2; }), User(3, u"a"), -1},
        CompareCase{"upper-case initial before lower-case", User(2, u"bob"), User(3, u"Zed"), 1},
        CompareCase{"names in code-unit order", User(2, u"\u00e9mile"), User(3, u"zoe"), 1},
        CompareCase{"alike in everything", User(2, u"same"), User(3, u"same"), 0}),
    CaseName());

// Comparing by id must stay consistent for ids that have no record: an unknown id ranks ahead of a
// known one from either side, and two unknown ids are equal.
TEST(UserManagerCompareById, UnknownIdsCompareConsistently) {
    CUserManager manager;
    RoomUserInfo a = User(2, u"a");
    RoomUserInfo b = User(3, u"b");
    manager.AddUser(a);
    manager.AddUser(b);
    EXPECT_EQ(-1, manager.CompareUser(2, 3));
    EXPECT_EQ(1, manager.CompareUser(3, 2));
    EXPECT_EQ(-1, manager.CompareUser(99, 2));
    EXPECT_EQ(1, manager.CompareUser(2, 99));
    EXPECT_EQ(0, manager.CompareUser(98, 99));
}

struct NameCase {
    const char* name;
    std::u16string input;
    std::u16string display;
    std::u16string part1;
    std::u16string part2;
};

class UserManagerNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(UserManagerNames, AddAndModifyFormatTheDisplayName) {
    const NameCase& c = GetParam();
    CUserManager manager;
    RoomUserInfo info = User(5, c.input);
    manager.AddUser(info);
    EXPECT_EQ(c.display, info.DisplayName) << "the caller's record is changed too";
    RoomUserInfo stored;
    ASSERT_EQ(1, manager.GetUser(5, stored));
    EXPECT_EQ(c.display, stored.DisplayName);
    EXPECT_EQ(c.part1, stored.NamePart1);
    EXPECT_EQ(c.part2, stored.NamePart2);

    // A fresh record is needed because info was already rewritten by AddUser. Passing it again
    // would hand over "John Smith" and leave ModifyUser no slash to format.
    RoomUserInfo changed = User(5, c.input);
    ASSERT_EQ(1, manager.ModifyUser(5, changed));
    ASSERT_EQ(1, manager.GetUser(5, stored));
    EXPECT_EQ(c.display, stored.DisplayName);
}

// The last slash becomes a space and splits the name, so a/b/c is shown as "a/b c" with parts a/b
// and c. With nothing after the slash the text stays as it was and both parts are empty. A leading
// slash still splits, so an empty first part alone does not mean the name was left whole.
INSTANTIATE_TEST_SUITE_P(Cases, UserManagerNames,
                         ::testing::Values(NameCase{"two words", u"John/Smith", u"John Smith", u"John", u"Smith"},
                                           NameCase{"last slash splits", u"a/b/c", u"a/b c", u"a/b", u"c"},
                                           NameCase{"leading slash", u"/Smith", u" Smith", u"", u"Smith"},
                                           NameCase{"trailing slash", u"John/", u"John/", u"", u""},
                                           NameCase{"no slash", u"John", u"John", u"", u""},
                                           NameCase{"empty", u"", u"", u"", u""}),
                         CaseName());

class UserManagerTest : public ::testing::Test {
protected:
    RoomUserInfo Add(RoomUserInfo info) {
        manager.AddUser(info);
        return info;
    }
    CUserManager manager;
};

// A second add with the same id neither replaces the stored record nor raises the count, but the
// access index, data user and host are still taken from the new record.
TEST_F(UserManagerTest, AddingAStoredIdKeepsTheRecordButMovesIndexesAndRoles) {
    Add(User(5, u"first"));
    RoomUserInfo again = User(5, u"second");
    again.AccessID = 2222;
    again.DataState = 2;
    again.Right = 3;
    Add(again);

    RoomUserInfo out;
    ASSERT_EQ(1, manager.GetUser(5, out));
    EXPECT_EQ(u"first", out.DisplayName);
    EXPECT_EQ(1u, manager.GetUserCount());
    ASSERT_EQ(1, manager.GetAccessUser(2222, out));
    EXPECT_EQ(5u, out.UserID);
    // The data user and the presenter part here: the data user id was set by the second add, while
    // the presenter depends on the stored record, whose DataState is still the default.
    EXPECT_EQ(5u, manager.GetDataUserID());
    EXPECT_EQ(5u, manager.GetHostUserID());
    EXPECT_EQ(0u, manager.GetPresenterID()) << "the stored record does not present";
}

// Binding goes through the access id: the terminal names 1005, which belongs to user 5.
// GetBindUser takes the terminal's id and returns the participant, and the participant's own
// record carries the mark, so removing the terminal has to change another user's record.
TEST_F(UserManagerTest, BoundTerminalMarksItsParticipantUntilRemoved) {
    Add(User(5));  // access id 1005
    RoomUserInfo terminal = User(20);
    terminal.TerminalType = 8;
    terminal.BindAccessID = 1005;
    Add(terminal);

    RoomUserInfo out;
    ASSERT_EQ(1, manager.GetBindUser(20, out));
    EXPECT_EQ(5u, out.UserID);
    EXPECT_EQ(1, out.BindTerminal);
    EXPECT_EQ(1u, manager.GetOnlineUserCount()) << "a bound terminal is not counted online";
    EXPECT_EQ(2u, manager.GetUserCount());

    manager.RemoveUser(20);
    EXPECT_EQ(0, manager.GetBindUser(20, out));
    ASSERT_EQ(1, manager.GetUser(5, out));
    EXPECT_EQ(0, out.BindTerminal);
    EXPECT_EQ(0, manager.GetAccessUser(1020, out));
}

TEST_F(UserManagerTest, TerminalBoundToAnUnknownAccessIdIsNotBound) {
    RoomUserInfo terminal = User(20);
    terminal.TerminalType = 8;
    terminal.BindAccessID = 4242;
    Add(terminal);
    RoomUserInfo out;
    EXPECT_EQ(0, manager.GetBindUser(20, out));
}

// The data user is tracked by id, and three events must clear that id: a modify to another
// DataState, going offline, and removal.
TEST_F(UserManagerTest, DataUserFollowsAddModifyRemoveAndOffline) {
    RoomUserInfo presenter = User(5);
    presenter.DataState = 2;
    Add(presenter);
    Add(User(6));
    EXPECT_EQ(5u, manager.GetDataUserID());
    EXPECT_EQ(5u, manager.GetPresenterID());
    EXPECT_EQ(1, manager.HasDataUser());

    RoomUserInfo stops = User(5);
    ASSERT_EQ(1, manager.ModifyUser(5, stops));
    EXPECT_EQ(0u, manager.GetDataUserID());
    RoomUserInfo out;
    EXPECT_EQ(0, manager.GetDataUser(out));

    RoomUserInfo starts = User(6);
    starts.DataState = 2;
    ASSERT_EQ(1, manager.ModifyUser(6, starts));
    EXPECT_EQ(6u, manager.GetDataUserID());
    ASSERT_EQ(1, manager.GetDataUser(out));
    EXPECT_EQ(6u, out.UserID);

    manager.UserOffline(6);
    EXPECT_EQ(0u, manager.GetDataUserID());
    EXPECT_EQ(0u, manager.GetPresenterID());

    // Going offline has already cleared the role, so DataState 2 is stored again first; otherwise
    // the removal below would have nothing to clear.
    ASSERT_EQ(1, manager.ModifyUser(6, starts));
    manager.RemoveUser(6);
    EXPECT_EQ(0u, manager.GetDataUserID());
    EXPECT_EQ(0, manager.HasDataUser());
}

TEST_F(UserManagerTest, OfflineParticipantStaysWithItsActivityCleared) {
    RoomUserInfo busy = User(5);
    busy.DataState = 2;
    busy.VNCState = 1;
    busy.GroupState = 1;
    busy.WBMarkState = 1;
    busy.Audio.HasAudio = 1;
    busy.Audio.State = 2;
    busy.Right = 2;
    Add(busy);
    manager.UserOffline(5);

    RoomUserInfo out;
    ASSERT_EQ(1, manager.GetUser(5, out));
    EXPECT_EQ(1, out.Offline);
    EXPECT_EQ(0,
              out.DataState + out.VNCState + out.GroupState + out.WBMarkState + out.Audio.HasAudio + out.Audio.State);
    EXPECT_EQ(2, out.Right);
    EXPECT_EQ(1u, manager.GetUserCount());
    EXPECT_EQ(0u, manager.GetOnlineUserCount());
}

// Ids the server names that were never added: each operation is logged and
// ignored, and the manager stays as it was.
TEST_F(UserManagerTest, UnknownIdsAreLoggedAndChangeNothing) {
    ScopedCoreTrace trace;
    ASSERT_EQ(S_OK, trace.Result());
    // Being both presenter and host gives user 5 something to lose, so an unknown id that wrongly
    // touched the tracked ids would show.
    RoomUserInfo presenter = User(5);
    presenter.DataState = 2;
    presenter.Right = 3;
    Add(presenter);

    RoomUserInfo ghost = User(77, u"ghost");
    EXPECT_EQ(0, manager.ModifyUser(77, ghost));
    manager.RemoveUser(77);
    manager.UserOffline(77);

    // Id 123 is a marker: it belongs to nobody in the manager, so finding it afterwards proves
    // that no failed lookup, the null name included, wrote to out.
    RoomUserInfo out = User(123, u"untouched");
    EXPECT_EQ(0, manager.GetUser(77, out));
    EXPECT_EQ(0, manager.GetAccessUser(1077, out));
    EXPECT_EQ(0, manager.GetBindUser(77, out));
    EXPECT_EQ(0, manager.GetUserByUserName(u"ghost", out));
    EXPECT_EQ(0, manager.GetUserByUserName(nullptr, out));
    EXPECT_EQ(123u, out.UserID) << "a failed lookup leaves the out record";

    EXPECT_EQ(1u, manager.GetUserCount());
    EXPECT_EQ(5u, manager.GetDataUserID());
    EXPECT_EQ(5u, manager.GetHostUserID());
    ASSERT_EQ(1, manager.GetUser(5, out));
    EXPECT_EQ(0, out.Offline);

    const std::string text = trace.Factory().AllText();
    EXPECT_NE(std::string::npos, text.find("ModifyUser> unknown dwUserID=77")) << text;
    EXPECT_NE(std::string::npos, text.find("RemoveUser> unknown dwUserID=77")) << text;
    EXPECT_NE(std::string::npos, text.find("UserOffline> unknown dwUserID=77")) << text;
}

// User 8 is added before user 4 with the same name, so getting 4 shows that the search goes by
// ascending id and not by insertion.
TEST_F(UserManagerTest, LookupsByNameAccessIdAndLocalUser) {
    Add(User(8, u"Anna"));
    Add(User(4, u"Anna"));
    manager.SetLocalUserID(8);
    RoomUserInfo out;
    ASSERT_EQ(1, manager.GetUserByUserName(u"Anna", out));
    EXPECT_EQ(4u, out.UserID) << "first in ascending user id";
    EXPECT_EQ(0, manager.GetUserByUserName(u"anna", out));
    ASSERT_EQ(1, manager.GetAccessUser(1008, out));
    EXPECT_EQ(8u, out.UserID);
    ASSERT_EQ(1, manager.GetLocalUser(out));
    EXPECT_EQ(8u, out.UserID);
}

struct ListCase {
    const char* name;
    DWORD flags;
    std::vector<DWORD> expected;  // in participant order
};

class UserManagerLists : public ::testing::TestWithParam<ListCase> {};

// The users are added in descending id order with the local one last, so the expected order must
// come from sorting and not from insertion.
TEST_P(UserManagerLists, FlagsChooseWhoIsListed) {
    CUserManager manager;
    manager.SetLocalUserID(1);
    RoomUserInfo local = User(1, u"local");
    RoomUserInfo offline = User(2, u"offline");
    offline.Offline = 1;
    RoomUserInfo grouped = User(3, u"grouped");
    grouped.GroupState = 1;
    RoomUserInfo plain = User(4, u"plain");
    // The list holds pointers because the elements of a braced list are const copies, while
    // AddUser needs a record it may change.
    for (RoomUserInfo* u : {&plain, &grouped, &offline, &local}) manager.AddUser(*u);

    std::vector<RoomUserInfo> out;
    manager.GetUserList(out, GetParam().flags);
    EXPECT_EQ(GetParam().expected, Ids(out));
}

// Bit 1 adds the offline user, 2 the grouped and 4 the local one; plain user 4 is listed in any
// case. With 7 the local user comes first, then grouped before plain by name, and the offline user
// last.
INSTANTIATE_TEST_SUITE_P(Cases, UserManagerLists,
                         ::testing::Values(ListCase{"none", 0, {4}}, ListCase{"offline", 1, {4, 2}},
                                           ListCase{"grouped", 2, {3, 4}}, ListCase{"local", 4, {1, 4}},
                                           ListCase{"all", 7, {1, 3, 4, 2}}),
                         CaseName());

TEST_F(UserManagerTest, OnlyTheLocalUserGivesAnEmptyDefaultList) {
    manager.SetLocalUserID(1);
    Add(User(1));
    std::vector<RoomUserInfo> out;
    manager.GetUserList(out, 0);
    EXPECT_TRUE(out.empty());
}

// The call appends to what the caller passes and then sorts everything, so user 9, unknown to the
// manager, stays in the result and lands behind the host. A caller that wants a fresh list clears
// it first.
TEST_F(UserManagerTest, ListsAppendAndSortTheWholeVector) {
    RoomUserInfo host = User(2, u"host");
    host.Right = 3;
    Add(host);
    Add(User(3, u"guest"));
    std::vector<RoomUserInfo> out = {User(9, u"aaa")};
    manager.GetUserRightList(out, 3, 0);
    EXPECT_EQ((std::vector<DWORD>{2, 9}), Ids(out));

    out.clear();
    manager.GetUserRightList(out, 0, 0);
    EXPECT_EQ((std::vector<DWORD>{2, 3}), Ids(out));
}

// The hits for "aria" come in ascending id order, 2 then 6; participant order would put "Maria
// Lopez" before "Omaria". User 3 is skipped as offline and user 4, though online and matching, is
// skipped with Right 1.
TEST_F(UserManagerTest, SearchMatchesOnlineDisplayNamesCaseSensitively) {
    Add(User(6, u"Maria Lopez"));
    Add(User(2, u"Omaria"));
    RoomUserInfo offline = User(3, u"maria");
    offline.Offline = 1;
    Add(offline);
    RoomUserInfo rightOne = User(4, u"mariachi");
    rightOne.Right = 1;
    Add(rightOne);
    Add(User(5, u"Mario"));

    std::vector<RoomUserInfo> out;
    manager.SearchUser(u"aria", out);
    EXPECT_EQ((std::vector<DWORD>{2, 6}), Ids(out));
    out.clear();
    manager.SearchUser(u"maria", out);
    EXPECT_EQ((std::vector<DWORD>{2}), Ids(out));
    manager.SearchUser(nullptr, out);
    EXPECT_EQ(1u, out.size());
}

// After Clear the manager is not like new: the host id, both local ids and the tree switch
// survive, so code that reuses a manager has to reset them itself if it needs to.
TEST_F(UserManagerTest, ClearForgetsParticipantsAndTreesButKeepsIndexesAndIds) {
    manager.SetLocalUserID(5);
    manager.SetLocalHostID(9);
    manager.SetShowUserTree(1);
    RoomUserInfo host = User(5);
    host.Right = 3;
    host.DataState = 2;
    Add(host);
    manager.SetDeptList({DeptNodeInfo{2, u"d1", u"Sales", u"", 0}});
    manager.SetNodeList({DeptNodeInfo{1, u"n1", u"Node", u"", 0}});
    manager.Clear();

    RoomUserInfo out;
    EXPECT_EQ(0u, manager.GetUserCount());
    EXPECT_EQ(0, manager.GetAccessUser(1005, out)) << "the index entry stays, its user is gone";
    EXPECT_EQ(0u, manager.GetDataUserID());
    EXPECT_EQ(5u, manager.GetHostUserID());
    EXPECT_EQ(5u, manager.GetLocalUserID());
    EXPECT_EQ(9u, manager.GetLocalHostID());
    EXPECT_EQ(1, manager.GetShowUserTree());
    std::list<DeptNodeInfo> tree;
    manager.GetDeptList(tree);
    EXPECT_TRUE(tree.empty());
    manager.GetNodeList(tree);
    EXPECT_TRUE(tree.empty());
}

// A node's level is its parent's plus one, but only if the parent stands earlier in the list;
// otherwise it is 1. Thus root, eng and qa get 1, 2 and 3, while late gets 1 because its parent
// follows it. Parent ids are case-sensitive, so ENG does not find eng.
TEST_F(UserManagerTest, DepartmentLevelsFollowParentsThatComeEarlier) {
    const std::list<DeptNodeInfo> departments = {{2, u"root", u"Company", u"", 0},
                                                 {2, u"late", u"Late child", u"after", 0},
                                                 {2, u"eng", u"Engineering", u"root", 0},
                                                 {2, u"qa", u"Quality", u"eng", 0},
                                                 {2, u"after", u"Parent later", u"root", 0},
                                                 {2, u"orphan", u"Orphan", u"missing", 0},
                                                 {2, u"Eng2", u"Case", u"ENG", 0}};
    manager.SetDeptList(departments);
    std::list<DeptNodeInfo> out;
    ASSERT_EQ(1, manager.GetUserTreeNodeList(out));
    std::vector<int> levels;
    for (const DeptNodeInfo& d : out) levels.push_back(d.Level);
    EXPECT_EQ((std::vector<int>{1, 1, 2, 3, 2, 1, 1}), levels);
    EXPECT_EQ(2, manager.GetTreeKind());

    manager.SetNodeList({{1, u"a", u"A", u"", 0}, {1, u"b", u"B", u"a", 0}});
    ASSERT_EQ(1, manager.GetNodeList(out));
    EXPECT_EQ(2, out.back().Level);
    // out still holds the nodes from the call before, so a size of 7 also shows that the contents
    // are replaced and not appended to.
    ASSERT_EQ(1, manager.GetDeptList(out));
    EXPECT_EQ(7u, out.size()) << "the node list is kept apart";

    RoomUserInfo member = User(5);
    member.DeptID = u"qa";
    EXPECT_EQ(u"qa", manager.GetUserTreeParentNodeID(member));
}

// Two users with two channels each make sure the reset reaches past the first user and the first
// channel.
TEST_F(UserManagerTest, ResetVideoRecvStateClearsEveryReceivingFlag) {
    for (DWORD id : {5u, 6u}) {
        RoomUserInfo u = User(id);
        for (BYTE media : {0, 1}) {
            VideoChannel channel;
            channel.MediaID = media;
            channel.State = 2;
            channel.Receiving = 1;
            u.VideoChannels.AddChannel(channel);
        }
        Add(u);
    }
    manager.ResetVideoRecvState();
    for (DWORD id : {5u, 6u}) {
        RoomUserInfo out;
        ASSERT_EQ(1, manager.GetUser(id, out));
        EXPECT_EQ(0, out.VideoChannels.IsRecvVideo());
        EXPECT_EQ(2u, out.VideoChannels.GetChannelCount());
        EXPECT_EQ(1, out.VideoChannels.HasStateDone()) << "states are kept";
    }
}

}  // namespace
