/*
 * Runs one contact import from sign-in to result. startUrl gives the sign-in page and
 * acceptNavigation watches where it goes; the token that comes out starts the HTTP request in
 * onToken, and the contacts in the reply go to the importer. Its result, like a failure on the
 * way, leaves through sigImportFinished. m_loading is on from the token until slotImportResult,
 * and m_ended marks an import that has had its result.
 */
#include "contacts/googlecontactsimpl.h"

#include "contacts/importcontactsimpl.h"
#include "contacts/vlgooglecontactshttp.h"
#include "im/homerestenv.h"
#include "shell/configmgr.h"
#include "shell/contactsoauthsignin.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/uithread.h"

namespace {
QString importFailed() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL10524"), QStringLiteral("导入联系人失败"));
}
}  // namespace

GoogleContactsImpl::GoogleContactsImpl(QObject* parent)
    : QObject(parent),
      m_importer(new ImportContactsImpl(this)),
      m_signIn(new ContactsOAuthSignIn(this)),
      m_http(new VlGoogleContactsHttp) {
    // m_http has no parent, so QObject ownership does not delete it; it is handed to HomeRestEnv
    // here and the destructor marks it with setNeedDelete.
    HomeRestEnv::addGcData(m_http);
    connect(m_importer, &ImportContactsImpl::sigImportFinished, this, &GoogleContactsImpl::slotImportResult);
    connect(m_http, &VlGoogleContactsHttp::sigHttpApiResult, this, &GoogleContactsImpl::slotHttpRequestResult);
    connect(m_signIn, &ContactsOAuthSignIn::tokenReady, this, &GoogleContactsImpl::onToken);
    connect(m_signIn, &ContactsOAuthSignIn::failed, this, &GoogleContactsImpl::failed);
}

GoogleContactsImpl::~GoogleContactsImpl() {
    disconnect(m_http, nullptr, this, nullptr);
    m_http->setNeedDelete(true);
}

void GoogleContactsImpl::setLoading(bool loading) {
    m_loading = loading;
    emit loadingChanged(loading);
}

QUrl GoogleContactsImpl::startUrl() {
    ConfigMgr* config = ConfigMgr::getInstance();
    if (config == nullptr || !m_signIn->configure(config->thirdContactsConfig(config->google()))) return QUrl();
    m_ended = false;
    return m_signIn->startUrl();
}

bool GoogleContactsImpl::acceptNavigation(const QUrl& url) { return m_signIn->acceptNavigation(url); }

void GoogleContactsImpl::importContacts(QString strAccessTokenUrl) {
    // The redirect never loads: its answer is read at the navigation. A
    // provider page that reports a refusal still ends the import.
    if (strAccessTokenUrl.contains(QLatin1String("error=access_denied")) && !m_ended) failed();
}

void GoogleContactsImpl::failed() {
    m_ended = true;
    // After the token the failure must pass through slotImportResult, which switches loading off.
    // Before it loading was not on, so only the result is emitted.
    if (m_loading)
        slotImportResult(false, true, importFailed());
    else
        emit sigImportFinished(false, true, importFailed());
}

void GoogleContactsImpl::onToken(const QString& token) {
    setLoading(true);
    if (!m_http->requestContacts(token)) slotImportResult(false, true, importFailed());
}

void GoogleContactsImpl::slotImportResult(bool successed, bool noFailed, QString tipMsg) {
    m_ended = true;
    setLoading(false);
    emit sigImportFinished(successed, noFailed, tipMsg);
}

void GoogleContactsImpl::slotHttpRequestResult(int nResult, QVariant varInfo) {
    VL_ASSERT_UI_THREAD();
    const VlGoogleContacts record = varInfo.value<VlGoogleContacts>();
    LoginUserMgr* users = LoginUserMgr::getInstance();
    LoginUser* user = users != nullptr ? users->loginUser() : nullptr;
    // The reply is used only while the user named in the record is the one logged in; otherwise an
    // earlier login's contacts would be imported for the current user.
    if (user == nullptr || user->userId() == 0 || record.userId != user->userId()) return;
    if (nResult != 0) {
        slotImportResult(false, true, importFailed());
        return;
    }
    m_importer->importContacts(record.contacts, 0);
}
