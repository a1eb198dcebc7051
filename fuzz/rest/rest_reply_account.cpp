// A user-centre reply through the readers of the account, settings, plan,
// hardware and poll actions, picked by the first byte. A poll reply is also
// copied the way a receiver on another thread takes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rest/hardwarehttpapiactions.h"
#include "rest/httpapijson.h"
#include "rest/planlisthttpapiaction.h"
#include "rest/settinghttpapiactions.h"
#include "rest/useraccounthttpapiactions.h"
#include "rest/votinghttpapiactions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    // The input's own block, which ends where the input ends (libFuzzer and the replay
    // driver both allocate it so): a read past its end is caught every time.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    rapidjson::Document reply;
    if (!ParseReplyJson(text, reply)) return 0;
    std::string message;
    switch (pick % 10) {
        case 0: {
            UserLoginHttpApiResponse r;
            ReadUcUserLoginReply(reply, r, message);
            break;
        }
        case 1: {
            UserThirdSyncHttpApiResponse r;
            ReadUcUserThirdSyncReply(reply, r, message);
            break;
        }
        case 2: {
            SettingCompanyDetailHttpApiResponse r;
            ReadSettingCompanyDetailReply(reply, r, message);
            SettingProfileDetailHttpApiResponse p;
            ReadSettingProfileDetailReply(reply, p, message);
            break;
        }
        case 3: {
            SettingUserInfoHttpApiResponse r;
            ReadSettingUserInfoReply(reply, r, message);
            break;
        }
        case 4: {
            SettingPhoneListHttpApiResponse r;
            ReadSettingPhoneListReply(reply, r, message);
            break;
        }
        case 5: {
            PlanListHttpApiResponse r;
            ReadPlanListReply(reply, r);
            break;
        }
        case 6: {
            HardwareListHttpApiResponse r;
            ReadHardwareList(reply, 1, r);
            const HardwareListHttpApiResponse copy(r);
            ReadHardwareChangeData(reply);
            break;
        }
        case 7: {
            VotingAddHttpApiResponse r;
            ReadVotingAddReply(reply, r);
            break;
        }
        case 8: {
            VotingDetailHttpApiResponse r;
            ReadVotingDetailReply(reply, r.votingDetail);
            const VotingDetailHttpApiResponse copy(r);
            break;
        }
        default: {
            VotingListHttpApiResponse r;
            ReadVotingListReply(reply, r);
            const VotingListHttpApiResponse copy(r);
            break;
        }
    }
    return 0;
}
