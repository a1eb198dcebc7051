// The 29 operations of the local account web service. The generated
// dispatcher calls these members of its service class; the peer behind a
// context is reached through the context's user pointer.
#include <cstring>
#include <string>

#include "base/md5digest.h"
#include "soappeer.h"
#include "soapplServiceHttpBindingService.h"

namespace {

// Service result codes of the local server.
constexpr const char* kOk = "0";
constexpr const char* kBadVendor = "1001";
constexpr const char* kBadLogin = "12";
constexpr const char* kUnknownExternal = "3";
constexpr const char* kNoNewerVersion = "666";

soappeer::SoapPeer* Peer(soap* s) { return static_cast<soappeer::SoapPeer*>(s->user); }

bool Same(const char* a, const std::string& b) { return a != nullptr && b == a; }

std::string UpperMd5(const std::string& text) {
    std::string digest = MD5HexString(text.c_str());
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

int* NewInt(soap* s, int value) {
    int* p = static_cast<int*>(soap_malloc(s, sizeof(int)));
    if (p != nullptr) *p = value;
    return p;
}

// Fills a sign-in reply for the named account; false when name or password do not match.
template <class Out>
const char* SignIn(plServiceHttpBindingService* svc, const char* vendor, const char* name, const char* password,
                   Out* out) {
    soappeer::SoapPeer* peer = Peer(svc);
    const soappeer::SoapPeerConfig& config = peer->Config();
    if (!Same(vendor, config.vendorSign)) return kBadVendor;
    const conferencepeer::Account* account = name != nullptr ? config.base.FindAccount(name) : nullptr;
    if (account == nullptr || password == nullptr ||
        (account->password != password && UpperMd5(account->password) != password)) {
        return kBadLogin;
    }
    out->displayName = soap_strdup(svc, account->displayName.c_str());
    out->keyCode = soap_strdup(svc, peer->NextKeyCode().c_str());
    if (!config.serviceAddrs.empty()) {
        out->serviceAddrs = soap_strdup(svc, config.serviceAddrs.c_str());
        out->serviceAppId = NewInt(svc, config.serviceAppId);
    }
    out->userId = NewInt(svc, static_cast<int>(account->id));
    return kOk;
}

}  // namespace

int plServiceHttpBindingService::loginUser(_ns1__loginUser* req, _ns1__loginUserResponse* rsp) {
    if (int r = Peer(this)->Begin(this, "loginUser")) return r;
    auto* out = soap_new_ns2__ApiLoginUserRespose(this);
    out->code = soap_strdup(this, SignIn(this, req->venderSign, req->loginName, req->password, out));
    rsp->out = out;
    return SOAP_OK;
}

int plServiceHttpBindingService::loginUserV2(_ns1__loginUserV2* req, _ns1__loginUserV2Response* rsp) {
    if (int r = Peer(this)->Begin(this, "loginUserV2")) return r;
    auto* out = soap_new_ns2__ApiLoginUserV2Respose(this);
    out->code = soap_strdup(this, SignIn(this, req->venderSign, req->loginName, req->password, out));
    rsp->out = out;
    return SOAP_OK;
}

int plServiceHttpBindingService::syncThirdUser3(_ns1__syncThirdUser3* req, _ns1__syncThirdUser3Response* rsp) {
    if (int r = Peer(this)->Begin(this, "syncThirdUser3")) return r;
    const soappeer::SoapPeerConfig& config = Peer(this)->Config();
    auto* out = soap_new_ns2__ApiThirdUserRespose(this);
    rsp->out = out;
    if (!Same(req->venderSign, config.vendorSign)) {
        out->code = soap_strdup(this, kBadVendor);
        return SOAP_OK;
    }
    out->code = soap_strdup(this, kUnknownExternal);
    for (const soappeer::ExternalAccount& e : config.externalAccounts) {
        if (Same(req->userName, e.userName) && Same(req->type, e.type)) {
            const conferencepeer::Account* account = config.base.FindAccount(e.account);
            out->code = soap_strdup(this, kOk);
            out->userName = soap_strdup(this, account->name.c_str());
            out->password = soap_strdup(this, account->password.c_str());
        }
    }
    return SOAP_OK;
}

int plServiceHttpBindingService::getClientVersion(_ns1__getClientVersion* req, _ns1__getClientVersionResponse* rsp) {
    if (int r = Peer(this)->Begin(this, "getClientVersion")) return r;
    const soappeer::SoapPeerConfig& config = Peer(this)->Config();
    auto* out = soap_new_ns2__ApiClientVersionRespose(this);
    rsp->out = out;
    std::string code = Peer(this)->VersionCode();
    if (code.empty()) code = req->versionBuildNum >= config.offeredBuild ? kNoNewerVersion : kOk;
    out->code = soap_strdup(this, code.c_str());
    if (code == kOk) {
        out->adress = soap_strdup(this, config.adress.c_str());
        out->upgrade = soap_strdup(this, config.upgrade.c_str());
        out->explains = soap_strdup(this, config.explains.c_str());
        out->versionNum = soap_strdup(this, config.versionNum.c_str());
        out->versionBuildNum = soap_strdup(this, std::to_string(config.offeredBuild).c_str());
        out->clientType = soap_strdup(this, std::to_string(req->clientType).c_str());
    }
    return SOAP_OK;
}

// The operations the client has no local behaviour for answer success.
#define VELMORA_PLAIN_OPERATION(op, Reply)                                                \
    int plServiceHttpBindingService::op(_ns1__##op* /*req*/, _ns1__##op##Response* rsp) { \
        if (int r = Peer(this)->Begin(this, #op)) return r;                               \
        rsp->out = soap_new_ns2__##Reply(this);                                           \
        rsp->out->code = soap_strdup(this, kOk);                                          \
        return SOAP_OK;                                                                   \
    }

VELMORA_PLAIN_OPERATION(syncThirdUser2, ApiThirdUserRespose)
VELMORA_PLAIN_OPERATION(syncThirdUser, ApiThirdUserRespose)
VELMORA_PLAIN_OPERATION(syncThirdUser4, ApiThirdUserRespose)
VELMORA_PLAIN_OPERATION(editRoominfo, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(editRoominfoV2, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(getDynamicTempContent, ApiDynamicTempContentRespose)
VELMORA_PLAIN_OPERATION(getUserInviteContentV2, UserInviteContentRespose)
VELMORA_PLAIN_OPERATION(getUserInviteContent, UserInviteContentRespose)
VELMORA_PLAIN_OPERATION(sendMails, ApiSendMailsRespose)
VELMORA_PLAIN_OPERATION(sendMails2, ApiSendMailsRespose)
VELMORA_PLAIN_OPERATION(sendGeneralMail, ApiSendMailsRespose)
VELMORA_PLAIN_OPERATION(addRoominfo, ApiAddRoomRespose)
VELMORA_PLAIN_OPERATION(addRoominfoV2, ApiAddRoomRespose)
VELMORA_PLAIN_OPERATION(getMyProducts, ApiGetProductsRespose)
VELMORA_PLAIN_OPERATION(sendResetPwdEmail, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(regUser, ApiRegUserRespose)
VELMORA_PLAIN_OPERATION(fastActive, ApiFastActiveRespose)
VELMORA_PLAIN_OPERATION(getSystemConfigs, ApiSystemConfigRespose)
VELMORA_PLAIN_OPERATION(fastRegister, ApiFastRegisterRespose)
VELMORA_PLAIN_OPERATION(delRoom, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(editUserInfo, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(addFeedBack, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(resendMail, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(updatePassword, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(getRoominfo, ApiGetRoomsRespose)
