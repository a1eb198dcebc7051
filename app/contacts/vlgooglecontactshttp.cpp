/*
 * Fetches the Google contacts feed with a bearer token and emits the parsed entries.
 * requestContacts checks login, configuration and endpoint before it starts the action;
 * OnHttpApiActionResult takes the answer, lets AddressBookReader parse it and emits
 * sigHttpApiResult. When requestContacts returns false, nothing was started and no signal follows
 * from that call.
 */
#include "contacts/vlgooglecontactshttp.h"

#include "contacts/addressbookreader.h"
#include "im/homerestenv.h"
#include "rest/rawhttpapiaction.h"
#include "shell/configmgr.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"
#include "shell/thirdcontactsconfig.h"
#include "shell/vloauthcodeflow.h"

VlGoogleContactsHttp::VlGoogleContactsHttp(QObject* parent)
    : QObject(parent), m_action(std::make_unique<RawHttpApiAction>()) {
    qRegisterMetaType<VlGoogleContacts>("VlGoogleContacts");
    m_action->SetThreadPool(HomeRestEnv::threadPool());
    m_action->SetNotify(this);
}

// Detached before the action is destroyed, so that it holds no pointer to a receiver that is going
// away.
VlGoogleContactsHttp::~VlGoogleContactsHttp() { m_action->SetNotify(nullptr); }

bool VlGoogleContactsHttp::requestContacts(const QString& token) {
    LoginUserMgr* users = LoginUserMgr::getInstance();
    LoginUser* user = users != nullptr ? users->loginUser() : nullptr;
    ConfigMgr* config = ConfigMgr::getInstance();
    ThirdContactsConfig* google = config != nullptr ? config->thirdContactsConfig(config->google()) : nullptr;
    // A user id of 0 is refused just like a missing user.
    if (user == nullptr || user->userId() == 0 || google == nullptr || token.isEmpty()) return false;
    // The token goes only over https (loopback excepted).
    if (!VLOAuthCodeFlow::isAllowedEndpoint(QUrl(google->resultUrl().trimmed(), QUrl::StrictMode))) return false;
    RawHttpApiParam param;
    // User id and account travel with the request, so the result stays tied to the user who asked,
    // even if the login changes meanwhile.
    param.userId = user->userId();
    param.account = user->email().toStdString();
    param.url = google->resultUrl().trimmed().toStdString();
    param.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    m_action->Execute(&param);
    return true;
}

void VlGoogleContactsHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    // The cast relies on requestContacts passing a RawHttpApiParam to Execute.
    const auto& request = static_cast<const RawHttpApiParam&>(param);
    VlGoogleContacts record;
    record.userId = request.userId;
    if (nResult == 0) {
        const auto& response = static_cast<const RawHttpApiResponse&>(resp);
        const AddressBookReader::GoogleFeed feed =
            AddressBookReader::readGoogleFeed(response.text, QString::fromStdString(request.account));
        // A parse failure is traced, while nResult stays 0 and the signal still carries what the
        // reader returned.
        if (!feed.parsed)
            ShellServices::trace("Google contacts's repsonse parse fail. %s", feed.error.toUtf8().constData());
        record.contacts = feed.contacts;
    }
    // Sent for failed requests too, then with the user id and no contacts filled in.
    emit sigHttpApiResult(nResult, QVariant::fromValue(record));
}
