// IM bodies: the first byte picks the reply or push type the rest is parsed
// as; a parsed message is written again and read back, and the content of an
// IMMsgData is parsed as the meeting messages it may carry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Im.User.pb.h"

namespace {

// Input that does not parse is dropped. What parses is written, read back and written again, and
// the two written forms are compared. The input itself is not compared, because protobuf accepts
// encodings it would not produce, such as fields out of order.
template <class T>
void roundTrip(const uint8_t* data, size_t size) {
    T msg;
    if (!msg.ParseFromArray(data, static_cast<int>(size))) return;
    const std::string again = msg.SerializeAsString();
    T back;
    if (!back.ParseFromString(again) || back.SerializeAsString() != again) std::abort();
}

// Nothing in the message is asked which meeting type it carries, so the same bytes are tried as
// all three, and one that fails to parse does not stop the next. The bytes belong to msg, which
// must outlive the calls.
void content(const uint8_t* data, size_t size) {
    Im::User::IMMsgData msg;
    if (!msg.ParseFromArray(data, static_cast<int>(size))) return;
    const std::string& c = msg.msg_content();
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.data());
    roundTrip<Im::User::Meeting2Info>(bytes, c.size());
    roundTrip<Im::User::MeetingInviteReq>(bytes, c.size());
    roundTrip<Im::User::MeetingInviteRsp>(bytes, c.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The static initializer runs once, on the first non-empty input, and silences protobuf's log,
    // which failed parses would otherwise fill.
    static const bool quiet = [] {
        google::protobuf::SetLogHandler(nullptr);
        return true;
    }();
    (void)quiet;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    // Remainders 0 to 14 have their own case and 15 goes to the default: 0x1F is 31, which leaves
    // 15, so the rest is an IMMsgData.
    switch (data[0] % 16) {
        case 0:
            roundTrip<Im::User::UserLoginRsp>(body, n);
            break;
        case 1:
            roundTrip<Im::User::UserKickReq>(body, n);
            break;
        case 2:
            roundTrip<Im::User::UserQueryIdRsp>(body, n);
            break;
        case 3:
            roundTrip<Im::User::UserGetInfoRsp>(body, n);
            break;
        case 4:
            roundTrip<Im::User::UserStateInfos>(body, n);
            break;
        case 5:
            roundTrip<Im::User::FriendImportRsp>(body, n);
            break;
        case 6:
            roundTrip<Im::User::FriendGetRelationRsp>(body, n);
            break;
        case 7:
            roundTrip<Im::User::FriendModRelationRsp>(body, n);
            break;
        case 8:
            roundTrip<Im::User::FriendGetInfoRsp>(body, n);
            break;
        case 9:
            roundTrip<Im::User::FriendGetListRsp>(body, n);
            break;
        case 10:
            roundTrip<Im::User::GroupCreateRsp>(body, n);
            break;
        case 11:
            roundTrip<Im::User::GroupGetInfoRsp>(body, n);
            break;
        case 12:
            roundTrip<Im::User::GroupGetMemberRsp>(body, n);
            break;
        case 13:
            roundTrip<Im::User::GroupGetListRsp>(body, n);
            break;
        case 14:
            // Both types get the same bytes, each parsed independently.
            roundTrip<Im::User::IMMsgDataList>(body, n);
            roundTrip<Im::User::MsgGetUnreadRsp>(body, n);
            break;
        default:
            roundTrip<Im::User::IMMsgData>(body, n);
            content(body, n);
            break;
    }
    return 0;
}
