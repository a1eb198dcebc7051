// The 29 operations of the local account web service. The generated
// dispatcher calls these members of its service class; the peer behind a
// context is reached through the context's user pointer.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "base/md5digest.h"
#include "soappeer.h"
#include "soapplServiceHttpBindingService.h"

namespace {

// Service result codes of the local server.
constexpr const char* kOk = "0";
// Operations that check the vendor sign do so before looking at name, kind or JSON, so a request
// with several errors gets this code.
constexpr const char* kBadVendor = "1001";
// Shared by an unknown name, a missing password and a wrong one; the reply does not tell them
// apart.
constexpr const char* kBadLogin = "12";
constexpr const char* kUnknownExternal = "3";
constexpr const char* kNoNewerVersion = "666";
constexpr const char* kUnknownKind = "2";
constexpr const char* kBadJson = "400";

// Start stores the peer in user before it opens the listener; the cast holds only for contexts
// made there.
soappeer::SoapPeer* Peer(soap* s) { return static_cast<soappeer::SoapPeer*>(s->user); }

// A null request member matches nothing, so an element absent from the request cannot pass a
// check.
bool Same(const char* a, const std::string& b) { return a != nullptr && b == a; }

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string UpperMd5(const std::string& text) {
    std::string digest = MD5HexString(text.c_str());
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

// Optional integers are pointers in the generated types, and null leaves the element out. The
// memory belongs to the context and is freed by destroy() in Serve, after the reply is sent.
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
    // Failures return before out is touched, so a refused sign-in carries a code and no account
    // data.
    if (!Same(vendor, config.vendorSign)) return kBadVendor;
    const conferencepeer::Account* account = name != nullptr ? config.base.FindAccount(name) : nullptr;
    // The password may come in clear or as the upper-case hex MD5 of the configured one. The
    // comparison is exact, so a digest in lower case is refused.
    if (account == nullptr || password == nullptr ||
        (account->password != password && UpperMd5(account->password) != password)) {
        return kBadLogin;
    }
    out->displayName = soap_strdup(svc, account->displayName.c_str());
    // Each successful sign-in draws a new code. The copy is needed because the temporary string
    // ends with this statement.
    out->keyCode = soap_strdup(svc, peer->NextKeyCode().c_str());
    // Address and application id go out together or not at all.
    if (!config.serviceAddrs.empty()) {
        out->serviceAddrs = soap_strdup(svc, config.serviceAddrs.c_str());
        out->serviceAppId = NewInt(svc, config.serviceAppId);
    }
    out->userId = NewInt(svc, static_cast<int>(account->id));
    return kOk;
}

using Fields = std::map<std::string, std::string>;

// Null members are left out of the map, so a test can tell an absent element from an empty one.
void Put(Fields& fields, const char* name, const char* value) {
    if (value != nullptr) fields[name] = value;
}

// Plain integers have no absent state, so they are recorded even when 0.
void Put(Fields& fields, const char* name, int value) { fields[name] = std::to_string(value); }

// The JSON object of a request; false when it is none.
bool ParseObject(const char* json, QJsonObject* object) {
    if (json == nullptr) return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    // Valid JSON that is not an object, such as [1], is refused as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    *object = doc.object();
    return true;
}

// A configured text with "{key}" replaced by the JSON object's values.
std::string Fill(std::string text, const QJsonObject& values) {
    // Keys are filled one after another, so text inserted for one key can be filled by a later
    // one: with a = "{b}" and b = "7", "{a}" ends as "7".
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::string key = "{" + it.key().toStdString() + "}";
        const std::string value = it.value().toString().toStdString();
        // The search goes on behind the inserted value, otherwise a value holding its own key
        // would loop forever. With x = "{x}!", "a{x}b" is replaced at 1, searched again from 5 and
        // ends as "a{x}!b".
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

// A refused sign-in is still a regular SOAP reply: the refusal is in code, and the method returns
// SOAP_OK.
int plServiceHttpBindingService::loginUser(_ns1__loginUser* req, _ns1__loginUserResponse* rsp) {
    // A nonzero result means Begin has handled the request, so rsp stays unset and the value goes
    // back to the dispatcher.
    if (int r = Peer(this)->Begin(this, "loginUser")) return r;
    auto* out = soap_new_ns2__ApiLoginUserRespose(this);
    // SignIn fills out as a side effect and returns the code that is copied here.
    out->code = soap_strdup(this, SignIn(this, req->venderSign, req->loginName, req->password, out));
    rsp->out = out;
    return SOAP_OK;
}

// Has the same rules as loginUser; SignIn is a template because the two reply types are unrelated
// but share member names.
int plServiceHttpBindingService::loginUserV2(_ns1__loginUserV2* req, _ns1__loginUserV2Response* rsp) {
    if (int r = Peer(this)->Begin(this, "loginUserV2")) return r;
    auto* out = soap_new_ns2__ApiLoginUserV2Respose(this);
    out->code = soap_strdup(this, SignIn(this, req->venderSign, req->loginName, req->password, out));
    rsp->out = out;
    return SOAP_OK;
}

// Translates an external identity into a local account and hands back its name and clear password,
// one of the two password forms SignIn takes.
int plServiceHttpBindingService::syncThirdUser3(_ns1__syncThirdUser3* req, _ns1__syncThirdUser3Response* rsp) {
    if (int r = Peer(this)->Begin(this, "syncThirdUser3")) return r;
    const soappeer::SoapPeerConfig& config = Peer(this)->Config();
    auto* out = soap_new_ns2__ApiThirdUserRespose(this);
    rsp->out = out;
    if (!Same(req->venderSign, config.vendorSign)) {
        out->code = soap_strdup(this, kBadVendor);
        return SOAP_OK;
    }
    // Set first as the answer for no match; a matching entry overwrites it. The loop runs to the
    // end, so of two entries with the same name and type the later one wins.
    out->code = soap_strdup(this, kUnknownExternal);
    for (const soappeer::ExternalAccount& e : config.externalAccounts) {
        if (Same(req->userName, e.userName) && Same(req->type, e.type)) {
            // Not null for a configuration accepted by Parse, which refuses external accounts that
            // name an unknown account.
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
    Fields f;
    Put(f, "clientType", req->clientType);
    Put(f, "language", req->language);
    Put(f, "versionBuildNum", req->versionBuildNum);
    Put(f, "keyCode", req->keyCode);
    // Begin counted the request earlier, so a test woken by WaitCount may still read the previous
    // fields; once the reply has arrived they are current. Requests that Begin handles itself are
    // not recorded.
    Peer(this)->RecordFields(f);
    const soappeer::SoapPeerConfig& config = Peer(this)->Config();
    auto* out = soap_new_ns2__ApiClientVersionRespose(this);
    rsp->out = out;
    std::string code = Peer(this)->VersionCode();
    // With build 120 on offer, a client at 119 gets "0" and the details below, while one at 120 or
    // 121 gets "666".
    if (code.empty()) code = req->versionBuildNum >= config.offeredBuild ? kNoNewerVersion : kOk;
    out->code = soap_strdup(this, code.c_str());
    // Tests the final code, so an override of "0" sends the offer even to a client that is up to
    // date, and other overrides send the code alone.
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

// Sends no mail: it records the fields for LastFields and reports success whatever they hold, the
// key code included.
int plServiceHttpBindingService::sendMails(_ns1__sendMails* req, _ns1__sendMailsResponse* rsp) {
    if (int r = Peer(this)->Begin(this, "sendMails")) return r;
    Fields f;
    Put(f, "sendTo", req->sendTo);
    Put(f, "roomId", req->roomId);
    Put(f, "subject", req->subject);
    Put(f, "information", req->information);
    Put(f, "startTime", req->startTime);
    Put(f, "sendTime", req->sendTime);
    Put(f, "timeZone", req->timeZone);
    Put(f, "daylightSavingTime", req->daylightSavingTime);
    Put(f, "timeZoneInfo", req->timeZoneInfo);
    Put(f, "keyCode", req->keyCode);
    Peer(this)->RecordFields(f);
    rsp->out = soap_new_ns2__ApiSendMailsRespose(this);
    rsp->out->code = soap_strdup(this, kOk);
    return SOAP_OK;
}

int plServiceHttpBindingService::sendGeneralMail(_ns1__sendGeneralMail* req, _ns1__sendGeneralMailResponse* rsp) {
    if (int r = Peer(this)->Begin(this, "sendGeneralMail")) return r;
    Fields f;
    Put(f, "sendTo", req->sendTo);
    Put(f, "type", req->type);
    Put(f, "subject", req->subject);
    Put(f, "paramJson", req->paramJson);
    Put(f, "keyCode", req->keyCode);
    Peer(this)->RecordFields(f);
    const std::vector<std::string>& types = Peer(this)->Config().mailTypes;
    QJsonObject values;
    const char* code = kOk;
    // The kind is checked before the JSON, so an unknown type with broken JSON gets "2", not
    // "400". The null test also keeps a null pointer out of the string comparison.
    if (req->type == nullptr || std::find(types.begin(), types.end(), req->type) == types.end()) {
        code = kUnknownKind;
    } else if (!ParseObject(req->paramJson, &values)) {
        code = kBadJson;
    }
    rsp->out = soap_new_ns2__ApiSendMailsRespose(this);
    rsp->out->code = soap_strdup(this, code);
    return SOAP_OK;
}

int plServiceHttpBindingService::getUserInviteContentV2(_ns1__getUserInviteContentV2* req,
                                                        _ns1__getUserInviteContentV2Response* rsp) {
    if (int r = Peer(this)->Begin(this, "getUserInviteContentV2")) return r;
    Fields f;
    Put(f, "venderSign", req->venderSign);
    Put(f, "email", req->email);
    Put(f, "type", req->type);
    Put(f, "userId", req->userId);
    Peer(this)->RecordFields(f);
    const soappeer::SoapPeerConfig& config = Peer(this)->Config();
    auto* out = soap_new_ns2__UserInviteContentRespose(this);
    rsp->out = out;
    // A null type is mapped to end(), the same as an unknown one, because the map's string key
    // cannot be built from a null pointer.
    auto text = req->type != nullptr ? config.invites.find(req->type) : config.invites.end();
    if (!Same(req->venderSign, config.vendorSign)) {
        out->code = soap_strdup(this, kBadVendor);
    } else if (text == config.invites.end()) {
        out->code = soap_strdup(this, kUnknownKind);
    } else {
        out->code = soap_strdup(this, kOk);
        out->content = soap_strdup(this, text->second.c_str());
    }
    return SOAP_OK;
}

int plServiceHttpBindingService::getDynamicTempContent(_ns1__getDynamicTempContent* req,
                                                       _ns1__getDynamicTempContentResponse* rsp) {
    if (int r = Peer(this)->Begin(this, "getDynamicTempContent")) return r;
    Fields f;
    Put(f, "venderSign", req->venderSign);
    Put(f, "type", req->type);
    Put(f, "paramJson", req->paramJson);
    Peer(this)->RecordFields(f);
    const soappeer::SoapPeerConfig& config = Peer(this)->Config();
    auto* out = soap_new_ns2__ApiDynamicTempContentRespose(this);
    rsp->out = out;
    // As in getUserInviteContentV2, a null type counts as an unknown kind.
    auto text = req->type != nullptr ? config.templates.find(req->type) : config.templates.end();
    // Filled by ParseObject in the last check of the chain, so the success branch can rely on it.
    QJsonObject values;
    if (!Same(req->venderSign, config.vendorSign)) {
        out->code = soap_strdup(this, kBadVendor);
    } else if (text == config.templates.end()) {
        out->code = soap_strdup(this, kUnknownKind);
    } else if (!ParseObject(req->paramJson, &values)) {
        out->code = soap_strdup(this, kBadJson);
    } else {
        out->code = soap_strdup(this, kOk);
        // Fill works on its own copy, so the configured template stays intact for later requests.
        // "Join {meeting_num}" with {"meeting_num":"12"} gives "Join 12".
        out->content = soap_strdup(this, Fill(text->second, values).c_str());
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

// The operation's name is turned into the string given to Begin, so these requests are counted
// under it and follow the test modes too. They record no fields, so LastFields keeps those of an
// earlier request. The reply type is passed separately because several operations share one; it
// must have a code member.
VELMORA_PLAIN_OPERATION(syncThirdUser2, ApiThirdUserRespose)
VELMORA_PLAIN_OPERATION(syncThirdUser, ApiThirdUserRespose)
VELMORA_PLAIN_OPERATION(syncThirdUser4, ApiThirdUserRespose)
VELMORA_PLAIN_OPERATION(editRoominfo, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(editRoominfoV2, ApiBaseRespose)
VELMORA_PLAIN_OPERATION(getUserInviteContent, UserInviteContentRespose)
VELMORA_PLAIN_OPERATION(sendMails2, ApiSendMailsRespose)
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
