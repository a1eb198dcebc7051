// CGetDynamicTempContent: asks the service for a meeting-invitation template
// filled from JSON values (getDynamicTempContent). It is given the worker
// directly. Setters and Excute run on the caller's (UI) thread, the result on
// the worker thread; the destructor withdraws what is still queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "webservice/iwebservicecallback.h"

class CActionTasks;
class CWebService;

enum TemplateContentType : int {
    TEMPLATE_SMS_EN = 0,      // "reserve_meeting_invite_sms_en"
    TEMPLATE_SMS_ZH = 1,      // "reserve_meeting_invite_sms_zh"
    TEMPLATE_TWITTER_EN = 2,  // "reserve_meeting_invite_twitter_en"
    TEMPLATE_TWITTER_ZH = 3,  // "reserve_meeting_invite_twitter_zh"
    TEMPLATE_EMAIL_EN = 4,    // "reserve_meeting_invite_email_en"
    TEMPLATE_EMAIL_ZH = 5,    // "reserve_meeting_invite_email_zh"
};

// Plain UTF-8 texts; empty ones are left out of the JSON.
struct DynamicTempContentParam {
    std::string meetingSubject;
    std::string meetingTime;
    std::string meetingNum;
    std::string meetingUrl;         // join link
    std::string meetingInviteName;  // inviter's name
};

class IGetDynamicTempContentNotify {
public:
    // type: the kind that was asked for; text empty unless the word is 0.
    virtual void OnGetDynamicTempContent(uint32_t taskId, int word, TemplateContentType type, const char* text) = 0;

protected:
    ~IGetDynamicTempContentNotify() = default;
};

class CGetDynamicTempContent : public IWebServiceCallback {
public:
    CGetDynamicTempContent();
    ~CGetDynamicTempContent();
    CGetDynamicTempContent(const CGetDynamicTempContent&) = delete;
    CGetDynamicTempContent& operator=(const CGetDynamicTempContent&) = delete;

    void SetNotify(IGetDynamicTempContentNotify* notify) { m_pNotify = notify; }
    void SetWebService(CWebService* webService) { m_pWebService = webService; }
    // The vendor constant sent in "venderSign" (the "VendorSign" setting);
    // the setting's default until set. One that is not 32 upper-case
    // hexadecimal characters makes Excute post nothing.
    void SetVendorSign(const std::string& vendorSign);

    // The task id; 0 without worker or valid vendor constant.
    uint32_t Excute(TemplateContentType type, const DynamicTempContentParam& param);
    void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) override;

    // {"meeting_num":"N",...}: the set fields in order, values escaped; "{}"
    // with none.
    static std::string ParamJson(const DynamicTempContentParam& param);
    static const char* TypeName(TemplateContentType type);

private:
    std::atomic<IGetDynamicTempContentNotify*> m_pNotify{nullptr};
    std::atomic<CWebService*> m_pWebService{nullptr};
    std::mutex m_vendorMu;
    std::string m_vendorSign;
    std::unique_ptr<CActionTasks> m_pTasks;
};
