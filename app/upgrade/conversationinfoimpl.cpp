/*
 * Signs the current user in to the user centre after the program's own login and fetches the
 * account details shown for support. requestUserInfo reads the stored login and sends it; the
 * answer travels as a queued signal to slotUserLoginResult, which installs the key pair, starts
 * the device-list sync and asks for the details. Those return the same way and are kept as the
 * last details. The name in userName ties the steps together: an answer carrying another name, or
 * arriving after it was cleared, is dropped.
 */
#include "upgrade/conversationinfoimpl.h"

#include <QDebug>
#include <QMetaType>
#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include "base/md5digest.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "rest/ihttpapiactionnotify.h"
#include "rest/settinghttpapiactions.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/useraccounthttpapiactions.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingside.h"
#include "shell/shellservices.h"
#include "shell/uithread.h"

namespace {

ConversationInfoImpl* g_instance = nullptr;
// Remembers whether the instance was handed to a collector, because destroyInstance must then
// leave the deletion to it.
bool g_collected = false;

std::mutex g_syncLock;
std::function<void()> g_deviceListSync;

// The login request's name: at most 254 bytes of UTF-8, else none.
constexpr size_t kMaxLoginNameBytes = 255;

void startDeviceListSync() {
    std::function<void()> sync;
    {
        // Only the copy is made under the lock. The function runs after the lock is released, so
        // it may itself call setDeviceListSync without blocking on a mutex already held.
        std::lock_guard<std::mutex> guard(g_syncLock);
        sync = g_deviceListSync;
    }
    if (sync) {
        sync();
    } else {
        MeetingSide::syncDeviceList();
    }
}

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

// Receives the results of both requests. These may come from a worker, so the handler only emits
// signals and leaves userName and lastDetails alone; the queued connections carry the data to the
// owner's thread.
class ConversationInfoImplPrivate : public IHttpApiActionNotify {
public:
    ConversationInfoImplPrivate(ConversationInfoImpl* owner, CThreadPool* pool) : q(owner) {
        for (CHttpApiAction* action :
             {static_cast<CHttpApiAction*>(loginAction.get()), static_cast<CHttpApiAction*>(userInfoAction.get())}) {
            action->SetThreadPool(pool);
            action->SetNotify(this);
        }
    }

    ~ConversationInfoImplPrivate() {
        // The actions go first: each waits for its worker, whose result may
        // still be reported here.
        loginAction.reset();
        userInfoAction.reset();
        std::fill(accessToken.begin(), accessToken.end(), '\0');
    }

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

    ConversationInfoImpl* q;
    std::string userName;
    std::string accessToken;
    std::unique_ptr<CUserLoginHttpApiAction> loginAction = std::make_unique<CUserLoginHttpApiAction>();
    std::unique_ptr<CSettingUserInfoHttpApiAction> userInfoAction = std::make_unique<CSettingUserInfoHttpApiAction>();
    std::optional<SupportAccountDetails> lastDetails;
};

void ConversationInfoImplPrivate::OnHttpApiActionResult(int nResult, const HttpApiParam& param,
                                                        const HttpApiResponse& resp) {
    // A failed request is logged and ends here: no signal is emitted, so a failed login is never
    // followed by the request for details.
    if (nResult != 0) {
        qCWarning(lcUpgrade) << "ConversationInfoImpl: request of type" << param.apiType << "failed with" << nResult;
        return;
    }
    // The type number selects the expected classes, 26 for the login answer and 25 for the account
    // details. The dynamic_casts check that choice, and an object of another class is dropped
    // silently.
    if (param.apiType == 26) {
        const auto* response = dynamic_cast<const UserLoginHttpApiResponse*>(&resp);
        if (response == nullptr) return;
        emit q->sigUserLoginResult(fromUtf8(response->email), fromUtf8(response->key_code), response->organization_id,
                                   fromUtf8(response->time_key));
    } else if (param.apiType == 25) {
        const auto* request = dynamic_cast<const SettingUserInfoHttpApiParam*>(&param);
        const auto* response = dynamic_cast<const SettingUserInfoHttpApiResponse*>(&resp);
        if (request == nullptr || response == nullptr) return;
        // The first argument is the address the request was made for, not the one in the answer.
        // The receiver compares it with the current sign-in; the answer's own address follows as a
        // separate value.
        emit q->sigUserInfoResult(fromUtf8(request->email), request->keyCode, fromUtf8(response->email),
                                  fromUtf8(response->name), fromUtf8(response->phone), fromUtf8(response->company_name),
                                  fromUtf8(response->company_industry), fromUtf8(response->company_size),
                                  fromUtf8(response->company_website), fromUtf8(response->meetings_plan),
                                  fromUtf8(response->rooms_plan), static_cast<long>(response->user_id),
                                  static_cast<long>(response->company_id), static_cast<time_t>(response->signed_up_at),
                                  static_cast<time_t>(response->active_time));
    }
}

ConversationInfoImpl* ConversationInfoImpl::createInstance(CThreadPool* pool, const Collector& collector) {
    // Later calls return the existing instance and ignore both arguments, so the pool and the
    // collector of the first call stay in force.
    if (g_instance != nullptr) return g_instance;
    g_instance = new ConversationInfoImpl(pool);
    g_collected = static_cast<bool>(collector);
    if (collector) collector(g_instance);
    return g_instance;
}

ConversationInfoImpl* ConversationInfoImpl::getInstance() { return g_instance; }

void ConversationInfoImpl::destroyInstance() {
    ConversationInfoImpl* info = g_instance;
    // Cleared before the teardown, so getInstance() already answers null while the object is being
    // retired, and a second call does nothing.
    g_instance = nullptr;
    if (info == nullptr) return;
    if (g_collected) {
        // The collector deletes it: a worker may still report to it.
        info->userLoggedOut();
        info->setNeedDelete(true);
    } else {
        delete info;
    }
}

void ConversationInfoImpl::setDeviceListSync(std::function<void()> sync) {
    std::lock_guard<std::mutex> guard(g_syncLock);
    g_deviceListSync = std::move(sync);
}

ConversationInfoImpl::ConversationInfoImpl(CThreadPool* pool, QObject* parent)
    : QObject(parent), d(std::make_unique<ConversationInfoImplPrivate>(this, pool)) {
    // A queued signal stores its arguments by type name, so time_t has to be known to Qt before
    // sigUserInfoResult can be delivered. The static makes this happen once per process.
    static const bool registered = [] {
        qRegisterMetaType<time_t>("time_t");
        return true;
    }();
    (void)registered;
    connect(this, &ConversationInfoImpl::sigUserLoginResult, this, &ConversationInfoImpl::slotUserLoginResult,
            Qt::QueuedConnection);
    // The last details for the current name, for a page opened after they came.
    connect(
        this, &ConversationInfoImpl::sigUserInfoResult, this,
        [this](QString userName, QString keyCode, QString email, QString displayName, QString phone,
               QString companyName, QString companyIndustry, QString companySize, QString companyWebSite,
               QString meetingsPlan, QString roomsPlan, long userId, long companyId, time_t signUpTime,
               time_t activeTime) {
            // If A signs out and B signs in while A's request is still running, A's details arrive
            // with A's name, fail this comparison and do not replace B's.
            if (d->userName.empty() || userName != fromUtf8(d->userName)) return;
            d->lastDetails =
                SupportAccountDetails{userName,    keyCode,         email,       displayName,    phone,
                                      companyName, companyIndustry, companySize, companyWebSite, meetingsPlan,
                                      roomsPlan,   userId,          companyId,   signUpTime,     activeTime};
        },
        Qt::QueuedConnection);
}

// Resetting here waits for both actions while this object is still whole, so a late result can
// still emit its signals.
ConversationInfoImpl::~ConversationInfoImpl() { d.reset(); }

void ConversationInfoImpl::requestUserInfo(const QString& accessToken) {
    std::fill(d->accessToken.begin(), d->accessToken.end(), '\0');
    d->accessToken = accessToken.toStdString();
    // Details of the previous sign-in are forgotten at once, so lastAccountDetails() gives null
    // until the new ones arrive.
    d->lastDetails.reset();
    IConfConfig* config = ShellServices::coreConfig();
    if (config == nullptr) return;
    LoginParam login;
    config->ReadLoginParam(login);
    std::string name;
    if (!login.UserName.empty()) {
        name = GuiCommon::wstringToQString(login.UserName.front()).toStdString();
        // The limit counts bytes, not characters: 254 bytes pass and 255 do not. With three-byte
        // Chinese characters, 84 make 252 and pass, while 85 make 255 and the name is treated as
        // missing.
        if (name.size() >= kMaxLoginNameBytes) name.clear();
    }
    // An external account signs in with its provider: there is no password
    // of its own to sign in to the user centre with.
    if (login.AccountType != 1 || login.UserPwd.empty()) {
        qCInfo(lcUpgrade) << "ConversationInfoImpl: no password of this sign-in (account type" << login.AccountType
                          << "); no user-centre login";
        // No request goes out, and clearing the name also makes any answer still under way for an
        // earlier sign-in fail its comparison.
        d->userName.clear();
        return;
    }
    if (name.empty()) {
        qCInfo(lcUpgrade) << "ConversationInfoImpl: no login name; no user-centre login";
        d->userName.clear();
        return;
    }
    UserLoginHttpApiParam param;
    param.email = name;
    if (login.IsNeedMD5Encode != 0) {
        param.password = MD5HexString(login.UserPwd.c_str());
        // The hex digits are sent in upper case, so a digest part such as 5f becomes 5F. The cast
        // to unsigned char is needed because toupper is undefined for negative char values.
        for (char& c : param.password) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        // The record holds the digest already.
        param.password = login.UserPwd;
    }
    std::fill(login.UserPwd.begin(), login.UserPwd.end(), '\0');
    d->userName = name;
    d->loginAction->Execute(&param);
    std::fill(param.password.begin(), param.password.end(), '\0');
}

void ConversationInfoImpl::userLoggedOut() {
    // Running requests are not cancelled; with the name empty, both result handlers drop whatever
    // they bring.
    d->userName.clear();
    d->lastDetails.reset();
}

QString ConversationInfoImpl::userName() const { return fromUtf8(d->userName); }

const SupportAccountDetails* ConversationInfoImpl::lastAccountDetails() const {
    // The pointer leads into this object and its content goes at the next requestUserInfo or
    // logout, so callers should copy what they need instead of keeping it.
    return d->lastDetails ? &*d->lastDetails : nullptr;
}

void ConversationInfoImpl::slotUserLoginResult(QString qstrUserName, QString qstrKeyCode, int nCompanyID,
                                               QString strKeyTime) {
    VL_ASSERT_UI_THREAD();
    // The comparison is exact, including case, with the name that was sent. An answer without a
    // key code is dropped too, since the steps below all depend on it.
    if (d->userName.empty() || qstrUserName != fromUtf8(d->userName) || qstrKeyCode.isEmpty()) {
        qCDebug(lcUpgrade) << "ConversationInfoImpl: a user-centre answer for another sign-in dropped";
        return;
    }
    LoginUserMgr* users = LoginUserMgr::getInstance();
    // The key pair and the device-list sync need a logged-in user, whose id goes into the auth
    // value. The request for details below is sent in either case.
    if (users != nullptr && users->isLogin()) {
        LoginUser* user = users->loginUser();
        user->setUcKeyCode(qstrKeyCode);
        const QString auth = UcHttpApiKeyMgr::cryptoAuth(static_cast<qint64>(user->userId()), qstrKeyCode, strKeyTime);
        if (UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance()) {
            // A refused pair is only logged; the sync and the request for details still go ahead.
            if (!keys->setUcKeyPair(qstrKeyCode, auth))
                qCWarning(lcUpgrade) << "ConversationInfoImpl: user-centre key refused";
        }
        startDeviceListSync();
    }
    SettingUserInfoHttpApiParam param;
    param.keyCode = qstrKeyCode;
    param.company_id = nCompanyID;
    // This name comes back as the first argument of sigUserInfoResult, where it is compared with
    // userName again.
    param.email = d->userName;
    d->userInfoAction->Execute(&param);
}
