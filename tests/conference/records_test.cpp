/*
 * Checks the conference module's plain record types without a message processor: the values a
 * fresh record starts with, the independence of a copied participant, and the rules of the table
 * that holds video channels. Whole records are compared through the text that rec::S builds, so
 * one expectation covers many fields and a changed default shows up as differing text. The table
 * test is a single sequence on one object, so its steps depend on the state left by the steps
 * before them.
 */
#include <gtest/gtest.h>

#include "conference/confrecords.h"
#include "recordingcallback.h"

namespace {

TEST(Records, DefaultsMatchWhatReadersAndPeersExpect) {
    RoomUserInfo user;
    EXPECT_EQ(1, user.TerminalType);
    EXPECT_EQ(
        "{uid=0 acc=0 bind=0 seat=0 talk=0/0 term=1 off=0 type=0 right=0 level=0 sex=0 data=0 vnc=0 share=0/0 "
        "mute=0 group=0 chat=0 wb=0 audio={op=0 id=0 st=0 has=0 name=''} video=[] ip='' dept='' node='' "
        "name='' disp='' tel='' mob='' mail=''}",
        rec::S(user));
    EXPECT_EQ(0, user.BindTerminal);

    RoomInfo room;
    EXPECT_EQ(-1, room.RemainTime);
    EXPECT_EQ(
        "{id=0 app=0 uid=0 chair=0 max=0 cur=0 name='' verify=0 top=0 node='' srv='' token='' mode=0 lock=0 "
        "rec=0 chat=0000 av=0 right=0 start=0 url='' desc='' remain=-1 servers=[]}",
        rec::S(room));

    RoomWndState wnd;
    EXPECT_EQ("{1,0,0,0,0,0}", rec::S(wnd));

    RoomArgs args;
    EXPECT_EQ(0u, args.Mask);
    EXPECT_EQ(1, args.AutoBrdAudio);
    EXPECT_EQ(1, args.EnableBrdSelfAudio);

    VoteItemResult result;
    EXPECT_EQ(-1, result.Item);
}

TEST(Records, CopyOfAParticipantOwnsItsChannels) {
    RoomUserInfo user;
    user.UserID = 3;
    user.Audio.Name = u"Mic";
    VideoChannel cam;
    cam.MediaID = 1;
    cam.Name = u"Cam";
    user.VideoChannels.AddChannel(cam);
    {
        RoomUserInfo copy = user;
        copy.VideoChannels.SetChannelState(1, 2);
        copy.Audio.Name = u"Other";
        // Setting the state of a channel that is present changes it in place, so the count stays
        // at 1.
        EXPECT_EQ(1u, copy.VideoChannels.GetChannelCount());
    }
    // The copy's channel went to state 2; a table shared between the copies would show that 2
    // here.
    EXPECT_EQ(0, user.VideoChannels.GetChannelState(1));
    EXPECT_EQ(u"Mic", user.Audio.Name);
    RoomUserInfo assigned;
    assigned = user;
    EXPECT_EQ(rec::S(user), rec::S(assigned));
}

TEST(VideoChannelTable, KeepsOneChannelPerMediaId) {
    CVideoChannelManager table;
    EXPECT_EQ(0, table.IsRecvVideo());
    // An unknown id reads as 255, which keeps it apart from a stored channel in state 0. Setting
    // the state of an unknown id returns 0 and adds no channel.
    EXPECT_EQ(255, table.GetChannelState(4));
    EXPECT_EQ(0, table.SetChannelState(4, 2));
    EXPECT_EQ(0, table.HasStateDone());

    VideoChannel first;
    first.MediaID = 4;
    first.Name = u"first";
    VideoChannel second = first;
    second.Name = u"second";
    second.State = 2;
    table.AddChannel(first);
    // Both records carry id 4, so the second replaces the first, name and state included.
    table.AddChannel(second);
    EXPECT_EQ(1u, table.GetChannelCount());
    VideoChannel out;
    ASSERT_EQ(1, table.GetChannel(4, out));
    EXPECT_EQ(u"second", out.Name);
    EXPECT_EQ(1, table.HasStateDone());

    // Modify stores under the given id whatever the record's own id says.
    VideoChannel other;
    other.MediaID = 9;
    other.Receiving = 1;
    EXPECT_EQ(1, table.ModifyChannel(4, other));
    EXPECT_EQ(0, table.ModifyChannel(5, other));
    EXPECT_EQ(1, table.IsRecvVideo(4));
    EXPECT_EQ(1, table.IsRecvVideo());
    // The id 9 inside the stored record never became a key; the channel is still found under 4.
    EXPECT_EQ(0, table.IsRecvVideo(9));
    EXPECT_EQ(1, table.SetChannelDevIndex(4, 3));
    ASSERT_EQ(1, table.GetChannel(4, out));
    EXPECT_EQ(3u, out.DevIndex);

    CVideoChannelManager copy = table;
    table.RemoveChannel(4);
    // Removing an id that is already gone changes nothing.
    table.RemoveChannel(4);
    EXPECT_EQ(0u, table.GetChannelCount());
    EXPECT_EQ(1u, copy.GetChannelCount());
    copy.Clear();
    EXPECT_TRUE(copy.GetChannelMap().empty());
}

}  // namespace
