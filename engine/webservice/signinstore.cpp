/*
 * Holds the steps a login action goes through once a reply is in. ParseServiceCode and
 * ReadSignInReply check the reply and copy it, MakeResultWord packs the outcome into one int, and
 * RunOnUiThread carries the storing and reporting over to the UI thread. There StoreSignIn and
 * ReportLogin work on the LoginActionState shared with the action, whose pointers DetachAction and
 * ForgetNotify may have cleared in the meantime. The functions here hold the state's mutex just
 * long enough to copy or clear fields, never while calling out.
 */
#include "webservice/signinstore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "actions/iactionnotify.h"
#include "soapH.h"

bool ParseServiceCode(const char* text, int* code) {
    if (text == nullptr || text[0] == '\0') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // "200x" stops at the x and is refused. Where long has 64 bits, 3000000000 converts without an
    // error, and only the INT_MAX comparison catches it.
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return false;
    *code = static_cast<int>(value);
    return true;
}

bool ReadSignInReply(const ns2__ApiLoginUserRespose* out, SignInReply* reply) {
    if (out == nullptr || out->keyCode == nullptr || out->userId == nullptr) return false;
    reply->keyCode = out->keyCode;
    reply->displayName = out->displayName != nullptr ? out->displayName : "";
    reply->userId = static_cast<uint32_t>(*out->userId);
    // The flags keep an absent member apart from an empty address or an id of 0.
    reply->hasServiceAddrs = out->serviceAddrs != nullptr;
    if (reply->hasServiceAddrs) reply->serviceAddrs = out->serviceAddrs;
    reply->hasServiceAppId = out->serviceAppId != nullptr;
    if (reply->hasServiceAppId) reply->serviceAppId = *out->serviceAppId;
    return true;
}

int MakeResultWord(int result, int code) {
    // The mask keeps a negative code out of the high half: result 1 with code 5 gives 65541,
    // result 0 with code -1 gives 65535. A result of 65536 with code 0 is shifted out completely
    // and also ends as -1.
    const uint32_t word = (static_cast<uint32_t>(result) << 16) | (static_cast<uint32_t>(code) & 0xFFFFu);
    // A failure whose halves both read 0 (code 65536, say) must not look
    // like success.
    if (word == 0 && (result != 0 || code != 0)) return -1;
    return static_cast<int>(word);
}

namespace {

struct UiWork {
    std::shared_ptr<LoginActionState> state;
    std::function<void(LoginActionState&)> work;
};

void RunUiWork(void* param) {
    // Takes the job back into a unique_ptr, so it is freed when the work is over, even if that
    // throws.
    std::unique_ptr<UiWork> job(static_cast<UiWork*>(param));
    job->work(*job->state);
}

}  // namespace

void RunOnUiThread(const std::shared_ptr<LoginActionState>& state, std::function<void(LoginActionState&)> work) {
    UiMarshalCallback marshal = nullptr;
    {
        std::lock_guard<std::mutex> lock(state->mu);
        // Copied so that the lock is gone before the work runs: StoreSignIn and ReportLogin take
        // the same non-recursive mutex and would deadlock in the direct call below.
        marshal = state->marshal;
    }
    if (marshal == nullptr) {
        work(*state);
        return;
    }
    auto job = std::make_unique<UiWork>();
    job->state = state;
    job->work = std::move(work);
    // The handler owns the job from here on.
    marshal(FunctionMsgHandler<&RunUiWork>::instance(), job.release());
}

void ReportLogin(LoginActionState& state, int word) {
    IActionNotify* notify = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mu);
        // The notification is called outside the lock, so its handler may call Cancel or Done of
        // the action, which lock this mutex too.
        notify = state.notify;
    }
    if (notify != nullptr) notify->OnActionResult(word, 1);
}

#include <vector>

#include "base/textconv.h"
#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"

namespace {

// The capacity counts UTF-16 units. A conversion that returns 0 gives an empty text.
std::u16string ToWide(const std::string& utf8, size_t capacity) {
    if (utf8.empty()) return std::u16string();
    std::vector<char16_t> buffer(capacity);
    if (Utf8ToWide(utf8.c_str(), buffer.data(), static_cast<int>(capacity)) == 0) return std::u16string();
    return buffer.data();
}

}  // namespace

void StoreSignIn(LoginActionState& state, const SignInReply& reply, bool external) {
    IConfDataContainer* container = nullptr;
    std::u16string externalUser;
    int32_t accountType = 1;
    {
        std::lock_guard<std::mutex> lock(state.mu);
        container = state.container;
        externalUser = state.externalUser;
        accountType = state.accountType;
    }
    // After DetachAction the container is null, so a late report stores nothing.
    if (container == nullptr) return;
    IConfConfig* config = container->GetConfig();
    if (!external) container->SetUserRight(1);

    const std::u16string wideKey = ToWide(reply.keyCode, 255);
    if (config != nullptr) {
        AddMeetingParam meeting;
        // Reads the record first and writes it back with one field changed, so the other settings
        // survive.
        config->ReadAddMeetingParam(meeting);
        meeting.KeyCode = wideKey;
        config->WriteAddMeetingParam(meeting);
    }
    container->SetKeyCode(reply.keyCode.c_str());

    if (config != nullptr) {
        LoginParam login;
        config->ReadLoginParam(login);
        // UTF-8 never has fewer bytes than the same text has UTF-16 units, so the byte count is
        // always room enough.
        login.AccountDisplayName = ToWide(reply.displayName, reply.displayName.size() + 2);
        login.AccountKeyCode = wideKey;
        if (external) {
            login.UserName.assign(1, externalUser);
            login.LastUserName = externalUser;
            login.AccountType = accountType;
            // The service's password for this account served this one
            // sign-in; it is not kept, so nothing signs in on its own later.
            login.UserPwd.clear();
            login.SavePwd = 0;
            login.AutoLogin = 0;
        }
        config->WriteLoginParam(login);
    }
    if (external) container->SetUserRight(1);
    if (IUserManager* users = container->GetUserManager()) {
        users->SetLocalUserID(reply.userId);
        users->SetLocalHostID(reply.userId);
    }
    if (reply.hasServiceAddrs) {
        if (RoomSrvInfo* info = container->GetRoomSrvInfo()) {
            // Keeps the low 16 bits, so 65537 becomes 1. The id is taken over only together with
            // an address.
            if (reply.hasServiceAppId) info->FileAppID = static_cast<WORD>(reply.serviceAppId & 0xFFFF);
            info->FileAddr = reply.serviceAddrs;
        }
    }
}

// The worker is returned because its pointer is cleared here and the caller still needs it.
// WithdrawCallback must run after this lock is released: it can wait for a running
// OnRequestResult, which may itself need the mutex.
CWebService* DetachAction(LoginActionState& state) {
    std::lock_guard<std::mutex> lock(state.mu);
    CWebService* webService = state.webService;
    state.container = nullptr;
    state.notify = nullptr;
    state.webService = nullptr;
    return webService;
}

// The container stays set, so a sign-in still under way is stored, just not reported.
void ForgetNotify(LoginActionState& state) {
    std::lock_guard<std::mutex> lock(state.mu);
    state.notify = nullptr;
}
