// Known answers of the IM wire: schema bytes, parse rules and the header.
#include <gtest/gtest.h>

#include "Im.User.pb.h"
#include "im/impkgheadercodec.h"
#include "imtesthelpers.h"

using namespace imtest;

namespace {

// Pins the bytes of the IM protocol from both sides. Builders fill generated messages, whose
// serialized form is compared with written-out hex; the parse tests go the other way, turning hex
// into messages through parses() and checking what is accepted, kept or filled in by default. The
// last test does the same for the fixed-size packet header, which its own codec writes and reads
// without protobuf. The tests share no state.
struct KnownAnswer {
    const char* name;
    std::function<std::string()> build;
    const char* bytes;
};

TEST(ImSchema, KnownAnswers) {
    const std::vector<KnownAnswer> cases = {
        {"logout",
         [] {
             // A tag byte is the field number times 8 plus the wire type, so 08 and 10 open fields
             // 1 and 2 as varints.
             Im::User::UserLogoutReq m;
             m.set_device_type(3);
             m.set_logout_type(1);
             return m.SerializeAsString();
         },
         "08 03 10 01"},
        {"set state 2",
         [] {
             Im::User::UserSetStateReq m;
             m.set_ustate(2);
             return m.SerializeAsString();
         },
         "08 02"},
        {"state of 5 and 300",
         [] {
             // Repeated ids are written unpacked, each behind its own tag 08. 300 needs two bytes,
             // low seven bits first: 44 with the continuation bit is AC, then 2 (2 * 128 + 44).
             Im::User::UserGetStateReq m;
             m.add_user_id(5);
             m.add_user_id(300);
             return m.SerializeAsString();
         },
         "08 05 08 AC 02"},
        {"login result 257",
         [] {
             Im::User::UserLoginRsp m;
             m.set_result_code(257);
             return m.SerializeAsString();
         },
         "10 81 02"},
        {"ustate -1",
         [] {
             Im::User::UserStateInfo m;
             m.set_userid(1);
             // A negative value is sign-extended to 64 bits before encoding, so -1 takes ten
             // bytes: nine FF and a final 01.
             m.set_ustate(-1);
             return m.SerializeAsString();
         },
         "08 01 18 FF FF FF FF FF FF FF FF FF 01"},
        {"login x 3 false",
         [] {
             Im::User::UserLoginReq m;
             m.set_credential("x");
             m.set_device_type(3);
             // Explicitly set values are written even when false, zero or empty. Here it matters:
             // an absent force_login reads as true, so 18 00 must be on the wire to say false.
             m.set_force_login(false);
             m.set_mac_address("");
             return m.SerializeAsString();
         },
         "0A 01 78 10 03 18 00 22 00"},
        {"first friend page",
         [] {
             Im::User::FriendGetListReq m;
             m.set_timestamp(0);
             m.set_page_index(0);
             m.set_page_size(100);
             m.set_first_sync(1);
             return m.SerializeAsString();
         },
         "08 00 10 00 18 64 20 01"},
        {"remove contact 5",
         [] {
             Im::User::FriendModRelationReq m;
             m.add_user_id(5);
             m.set_fstate(2);
             return m.SerializeAsString();
         },
         "08 05 10 02"},
        {"empty import entry",
         [] {
             Im::User::FriendImportReqInfo m;
             // Calling the mutable accessor marks a string as present without giving it a value.
             // Each of the nine fields therefore costs two bytes, its tag and a zero length.
             m.mutable_email();
             m.mutable_display_name();
             m.mutable_mobile_phone();
             m.mutable_business_phone();
             m.mutable_home_phone();
             m.mutable_text6();
             m.mutable_company_name();
             m.mutable_job_title();
             m.mutable_birthday();
             return m.SerializeAsString();
         },
         "0A 00 12 00 1A 00 22 00 2A 00 32 00 3A 00 42 00 4A 00"},
        {"delete group 7",
         [] {
             Im::User::GroupDeleteReq m;
             m.set_group_id(7);
             return m.SerializeAsString();
         },
         "08 07"},
        {"group 7 members",
         [] {
             Im::User::GroupModUserReq m;
             m.set_group_id(7);
             m.set_number2(1);
             m.add_user_id(5);
             m.add_user_id(6);
             return m.SerializeAsString();
         },
         "08 07 10 01 18 05 18 06"},
        {"group info 7",
         [] {
             Im::User::GroupGetInfoRsp m;
             // The accessor creates the nested message, which is written as its tag, its length 02
             // and then its own field 08 07.
             m.mutable_group_info()->set_group_id(7);
             return m.SerializeAsString();
         },
         "0A 02 08 07"},
        {"close meeting 123456789",
         [] {
             Im::User::MeetingDeleteReq m;
             // Split into groups of seven bits, lowest first, the number is 21, 26, 111 and 58;
             // the first three gain the continuation bit and become 95, 9A and EF, the last stays
             // 3A.
             m.set_meeting_id(123456789);
             return m.SerializeAsString();
         },
         "08 95 9A EF 3A"},
        {"busy answer",
         [] {
             Im::User::MeetingInviteRsp m;
             m.set_device_type(3);
             m.set_answer(2);
             return m.SerializeAsString();
         },
         "08 03 10 02"},
        {"accepted answer",
         [] {
             Im::User::MeetingInviteRsp m;
             m.set_device_type(3);
             m.set_answer(1);
             return m.SerializeAsString();
         },
         "08 03 10 01"},
    };
    for (const KnownAnswer& c : cases) {
        EXPECT_EQ(hex(c.build()), QByteArray(c.bytes)) << c.name;
    }
}

// Returns whether the hex text parses as a T. ParseFromArray fails on malformed bytes and also
// when a required field is missing, which the rules below rely on. Callers that only want the
// verdict name T and leave out the target; the others pass a message to inspect afterwards.
template <class T>
bool parses(const char* bytes, T* out = nullptr) {
    T local;
    T* m = out ? out : &local;
    const QByteArray b = unhex(bytes);
    return m->ParseFromArray(b.constData(), b.size());
}

TEST(ImSchema, ParseRules) {
    struct Case {
        const char* name;
        std::function<bool()> parse;
        bool ok;
    };
    // Most refusals come from a missing required field, also one inside a nested message: 0A 05
    // lacks the flag, while 0A 07 carries it as 18 01. The login reply fails for another reason,
    // since a zero byte is no valid tag. An empty body is fine for a type without required fields.
    const std::vector<Case> cases = {
        {"query info without flag", [] { return parses<Im::User::UserQueryIdRspInfo>("0A 01 61 10 05"); }, false},
        {"nested info without flag", [] { return parses<Im::User::UserQueryIdRsp>("0A 05 0A 01 61 10 05"); }, false},
        {"nested info complete", [] { return parses<Im::User::UserQueryIdRsp>("0A 07 0A 01 61 10 05 18 01"); }, true},
        {"login reply then zero byte", [] { return parses<Im::User::UserLoginRsp>("10 81 02 00"); }, false},
        {"message without type", [] { return parses<Im::User::IMMsgData>("1A 01 41"); }, false},
        {"message with only type", [] { return parses<Im::User::IMMsgData>("08 00"); }, true},
        {"import reply without field 3", [] { return parses<Im::User::FriendImportRsp>("08 01 10 00"); }, false},
        {"empty group info", [] { return parses<Im::User::GroupGetInfoRsp>("0A 00"); }, false},
        {"empty body as relation reply", [] { return parses<Im::User::FriendModRelationRsp>(""); }, true},
        {"empty body as friend page", [] { return parses<Im::User::FriendGetListRsp>(""); }, false},
        {"unread entry without last message", [] { return parses<Im::User::MsgGetUnreadRsp>("0A 02 08 01"); }, false},
        {"empty meeting notice", [] { return parses<Im::User::Meeting2Info>(""); }, true},
        {"friend page with friend without id", [] { return parses<Im::User::FriendGetListRsp>("08 00 12 02 10 01"); },
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.parse(), c.ok) << c.name;
}

TEST(ImSchema, PackedIdsParseLikeUnpacked) {
    Im::User::UserGetStateReq packed, unpacked;
    // 0A is field 1 as a length-delimited block: three bytes holding 5 and 300 with no tags
    // between them. Reading accepts both forms, but writing gives the unpacked one.
    ASSERT_TRUE(parses("0A 03 05 AC 02", &packed));
    ASSERT_TRUE(parses("08 05 08 AC 02", &unpacked));
    EXPECT_EQ(hex(packed.SerializeAsString()), hex(unpacked.SerializeAsString()));
    EXPECT_EQ(packed.user_id_size(), 2);
    Im::User::MeetingInviteReq invite;
    ASSERT_TRUE(parses("32 02 05 06", &invite));
    EXPECT_EQ(hex(invite.SerializeAsString()), QByteArray("30 05 30 06"));
}

TEST(ImSchema, UnknownFieldsKeptAfterKnownOnes) {
    Im::User::UserKickReq kick;
    // Field 9 (48 09) comes first in the input and is not declared, so it is kept aside and
    // written after fields 1 and 2.
    ASSERT_TRUE(parses("48 09 08 00 10 03", &kick));
    EXPECT_EQ(hex(kick.SerializeAsString()), QByteArray("08 00 10 03 48 09"));
    Im::User::UserLoginRsp rsp;  // field 1 with the wrong wire type is unknown
    ASSERT_TRUE(parses("0A 01 41", &rsp));
    EXPECT_FALSE(rsp.has_id());
    EXPECT_EQ(hex(rsp.SerializeAsString()), QByteArray("0A 01 41"));
}

TEST(ImSchema, UndeclaredStateKeptAndDefaults) {
    Im::User::UserStateInfo info;
    // State 7 must survive reading and writing unchanged, not be dropped or replaced by a default.
    ASSERT_TRUE(parses("08 01 18 07", &info));
    EXPECT_EQ(info.ustate(), 7);
    EXPECT_EQ(hex(info.SerializeAsString()), QByteArray("08 01 18 07"));

    Im::User::UserLoginReq login;
    // The getter gives the default for an absent field; only the has method tells it from a value
    // that was sent.
    EXPECT_TRUE(login.force_login());
    EXPECT_FALSE(login.has_force_login());
    Im::User::MeetingInviteReq invite;
    ASSERT_TRUE(parses("0A 01 41", &invite));
    EXPECT_EQ(invite.number4(), 90u);
    Im::User::UserSetPushReq push;
    push.set_push_switch(false);
    push.set_push_mode(5);
    // Clear brings back the declared defaults, not false and zero: the switch reads true again and
    // the mode 1, with presence gone.
    push.Clear();
    EXPECT_TRUE(push.push_switch());
    EXPECT_EQ(push.push_mode(), 1);
    EXPECT_FALSE(push.has_push_mode());
    EXPECT_EQ(Im::User::UserStateInfos().GetTypeName(), "Im.User.UserStateInfos");
}

TEST(ImHeader, HeartbeatKnownAnswerAndRoundTrip) {
    QByteArray out;
    // The first 13 bytes end with 2A, the low byte of user 42 at offset 12; the other 25 are zero,
    // which makes 38.
    ImPkgHeaderCodec::writeHeader(ImPkgHeaderCodec::makeHeader(7, 0x002, 0, 42, 0), &out);
    ASSERT_EQ(out.size(), 38);
    EXPECT_EQ(out, unhex("01 00 02 00 07 00 00 00 00 00 00 00 2A") + QByteArray(25, '\0'));

    // Ids whose bytes all differ expose a swapped byte or field. Numbers are little-endian:
    // 0xA1B2C3D4 appears as D4 C3 B2 A1 and 300 as 2C 01 00 00.
    Im::ImPkgHeader h =
        ImPkgHeaderCodec::makeHeader(0xA1B2C3D4u, 0x40D, 300, 0x1122334455667788ull, 0x8877665544332211ull);
    // makeHeader takes no status, so it is set by hand. It fills the last two bytes as FF FF and
    // must read back as -1, not 65535.
    h.status = -1;
    QByteArray bytes;
    ImPkgHeaderCodec::writeHeader(h, &bytes);
    EXPECT_EQ(hex(bytes), QByteArray("01 00 0D 04 D4 C3 B2 A1 2C 01 00 00 88 77 66 55 44 33 22 11 "
                                     "11 22 33 44 55 66 77 88 00 00 00 00 00 00 00 00 FF FF"));
    Im::ImPkgHeader back;
    ASSERT_TRUE(ImPkgHeaderCodec::readHeader(bytes.constData(), bytes.size(), &back));
    EXPECT_EQ(back.packageId, h.packageId);
    EXPECT_EQ(back.userId, h.userId);
    EXPECT_EQ(back.destUserId, h.destUserId);
    EXPECT_EQ(back.status, -1);
    // One byte short of a full header is refused.
    EXPECT_FALSE(ImPkgHeaderCodec::readHeader(bytes.constData(), 37, &back));
}

}  // namespace
