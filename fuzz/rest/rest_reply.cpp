// A REST reply through both checks, the result code, the key-renewal branch
// and one action's reader, picked by the first byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rest/addmeetinglocalhttpapiaction.h"
#include "rest/httpapijson.h"
#include "rest/httpapimeetinginfo.h"
#include "rest/meetingaddhttpapiaction.h"
#include "rest/meetingdetailhttpapiaction.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    // The input's own block, which ends where the input ends (libFuzzer and the replay
    // driver both allocate it so): a read past its end is caught every time.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    rapidjson::Document reply;
    QString message;
    if (!ValidateReplyEnvelope(reply, text, message)) return 0;
    int code = 0;
    std::string dataMessage;
    ValidateReplyData(reply, code, dataMessage);
    ReplyResultCode(reply);
    QString codeText;
    GetJsonMemberString(reply, "code", codeText);
    if (codeText == QLatin1String("S06")) {
        QString keyCode;
        QString timeKey;
        GetJsonMemberString(reply, "key_code", keyCode);
        GetJsonMemberString(reply, "time_key", timeKey);
        if (!UcHttpApiKeyMgr::hasControlCharacter(keyCode) && !UcHttpApiKeyMgr::hasControlCharacter(timeKey))
            UcHttpApiKeyMgr::cryptoAuth(1001, keyCode, timeKey.toUpper());
    }
    switch (pick % 8) {
        case 0: {
            HttpApiMeetingPage page;
            ReadHttpApiMeetingPage(ReplyDataObject(reply), page);
            break;
        }
        case 1:
            ReadUserLoginResponse(reply);
            break;
        case 2: {
            AddMeetingLocalHttpApiResponse room;
            ReadAddMeetingLocalResponse(reply, room);
            break;
        }
        case 3:
            ReadMeetingDetailResponse(reply);
            break;
        case 4:
        case 5:
        case 6: {
            MeetingGetHttpApiResponse page;
            std::string pageMessage;
            ReadMeetingGetResponse(reply, pick % 8 - 3, page, pageMessage);
            break;
        }
        default: {
            MeetingAddHttpApiResponse added;
            std::string addMessage;
            ReadMeetingAddResponse(reply, added, addMessage);
            break;
        }
    }
    return 0;
}
