/*
 * Requests a meeting-invitation text in one of six kinds and reports it to the listener. Excute
 * checks the vendor constant, turns the kind into the service's name for it and the meeting
 * details into JSON, and posts all three with the kind attached to the task. OnRequestResult, on
 * the worker's thread, recovers that kind by task id and delivers it with the result word and the
 * text.
 */
#include "webservice/getdynamictempcontent.h"

#include <algorithm>

#include "config/configrecords.h"
#include "webservice/actiontasks.h"
#include "webservice/signinstore.h"
#include "webservice/webservicecommands.h"
#include "webservice/webservicetrace.h"

CGetDynamicTempContent::CGetDynamicTempContent()
    : m_vendorSign(kDefaultVendorSign), m_pTasks(std::make_unique<CActionTasks>()) {}

// Runs while m_pTasks still exists, as members are destroyed only after this body.
CGetDynamicTempContent::~CGetDynamicTempContent() { m_pTasks->Withdraw(this); }

void CGetDynamicTempContent::SetVendorSign(const std::string& vendorSign) {
    std::lock_guard<std::mutex> lock(m_vendorMu);
    m_vendorSign = vendorSign;
}

const char* CGetDynamicTempContent::TypeName(TemplateContentType type) {
    switch (type) {
        case TEMPLATE_SMS_EN:
            return "reserve_meeting_invite_sms_en";
        case TEMPLATE_SMS_ZH:
            return "reserve_meeting_invite_sms_zh";
        case TEMPLATE_TWITTER_EN:
            return "reserve_meeting_invite_twitter_en";
        case TEMPLATE_TWITTER_ZH:
            return "reserve_meeting_invite_twitter_zh";
        case TEMPLATE_EMAIL_EN:
            return "reserve_meeting_invite_email_en";
        case TEMPLATE_EMAIL_ZH:
            return "reserve_meeting_invite_email_zh";
    }
    // Reached only by a value outside the enumerators; Excute would then post an empty type.
    return "";
}

std::string CGetDynamicTempContent::ParamJson(const DynamicTempContentParam& param) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"meeting_subject", &param.meetingSubject},
        {"meeting_time", &param.meetingTime},
        {"meeting_num", &param.meetingNum},
        {"meeting_url", &param.meetingUrl},
        {"meeting_invite_name", &param.meetingInviteName},
    };
    std::string json = "{";
    for (const auto& field : fields) {
        if (field.second->empty()) continue;
        // A length of 1 means only the brace is there, so skipped fields leave no stray comma:
        // with just number 7 and name Al set, the result is
        // {"meeting_num":"7","meeting_invite_name":"Al"}.
        if (json.size() > 1) json += ',';
        json += '"';
        json += field.first;
        json += "\":\"" + JsonEscape(*field.second) + '"';
    }
    return json + "}";
}

uint32_t CGetDynamicTempContent::Excute(TemplateContentType type, const DynamicTempContentParam& param) {
    CWebService* webService = m_pWebService;
    if (webService == nullptr) return 0;
    std::string vendor;
    {
        // Copied under the lock, so a concurrent SetVendorSign cannot alter the text between the
        // check below and the post.
        std::lock_guard<std::mutex> lock(m_vendorMu);
        vendor = m_vendorSign;
    }
    const bool validVendor = vendor.size() == 32 && std::all_of(vendor.begin(), vendor.end(), [](char c) {
                                 return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                             });
    if (!validVendor) {
        WebServiceTrace("CGetDynamicTempContent: no valid vendor constant set\n");
        return 0;
    }
    const std::string name = TypeName(type);
    const std::string json = ParamJson(param);
    CCMDGetDynamicTempContent cmd;
    // The command only borrows these buffers; the three strings are locals that live until Post
    // has returned, and the queued clone has its own copies.
    cmd.m_req.venderSign = const_cast<char*>(vendor.c_str());
    cmd.m_req.type = const_cast<char*>(name.c_str());
    cmd.m_req.paramJson = const_cast<char*>(json.c_str());
    return m_pTasks->Post(webService, cmd, this, type);
}

void CGetDynamicTempContent::OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) {
    if (cmd == nullptr || cmd->m_nCmdType != WS_CMD_GETDYNAMICTEMPCONTENT) return;
    // Taken before the listener is looked at, so the task is claimed even when nobody is
    // listening.
    const auto type = static_cast<TemplateContentType>(m_pTasks->Take(taskId, TEMPLATE_SMS_EN));
    IGetDynamicTempContentNotify* notify = m_pNotify;
    if (notify == nullptr) return;
    auto* temp = static_cast<CCMDGetDynamicTempContent*>(cmd);
    const ns2__ApiDynamicTempContentRespose* out = temp->m_rsp.out;
    const int code = ReplyCode(result, out, out != nullptr ? out->code : nullptr);
    const char* text = "";
    // Reading out->content here without a null test relies on ReplyCode giving a non-zero code
    // when there is no reply.
    if (result == 0 && code == 0 && out->content != nullptr) text = out->content;
    notify->OnGetDynamicTempContent(taskId, MakeResultWord(result, code), type, text);
}
