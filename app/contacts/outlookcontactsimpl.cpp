/*
 * Chains three helpers into one import: the sign-in delivers a token, the HTTP object fetches the
 * contacts with it, and the importer sends them on. Each step starts in the slot that receives the
 * previous result, and once loading is on, outcomes pass through slotImportResult, which switches
 * it off. startUrl comes first, as it configures the sign-in and opens a new attempt by clearing
 * m_ended.
 */
#include "contacts/outlookcontactsimpl.h"

#include "contacts/importcontactsimpl.h"
#include "contacts/vloutlookcontactshttp.h"
#include "im/homerestenv.h"
#include "shell/configmgr.h"
#include "shell/contactsoauthsignin.h"
#include "shell/cvllanguagemanager.h"

namespace {
QString importFailed() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL10524"), QStringLiteral("导入联系人失败"));
}
}  // namespace

OutlookContactsImpl::OutlookContactsImpl(QObject* parent)
    : QObject(parent),
      m_importer(new ImportContactsImpl(this)),
      m_signIn(new ContactsOAuthSignIn(this)),
      m_http(new VlOutlookContactsHttp) {
    HomeRestEnv::addGcData(m_http);
    connect(m_importer, &ImportContactsImpl::sigImportFinished, this, &OutlookContactsImpl::slotImportResult);
    connect(m_http, &VlOutlookContactsHttp::sigRequestResult, this, &OutlookContactsImpl::slotRequestResult);
    connect(m_signIn, &ContactsOAuthSignIn::tokenReady, this, &OutlookContactsImpl::onToken);
    connect(m_signIn, &ContactsOAuthSignIn::failed, this, &OutlookContactsImpl::failed);
}

OutlookContactsImpl::~OutlookContactsImpl() {
    // m_http has no parent and is not deleted here: it is cut off from this object and then only
    // flagged, having been handed to HomeRestEnv in the constructor.
    disconnect(m_http, nullptr, this, nullptr);
    m_http->setNeedDelete(true);
}

void OutlookContactsImpl::setLoading(bool loading) {
    m_loading = loading;
    emit loadingChanged(loading);
}

QUrl OutlookContactsImpl::startUrl() {
    ConfigMgr* config = ConfigMgr::getInstance();
    if (config == nullptr || !m_signIn->configure(config->thirdContactsConfig(config->outlook()))) return QUrl();
    m_ended = false;
    return m_signIn->startUrl();
}

bool OutlookContactsImpl::acceptNavigation(const QUrl& url) { return m_signIn->acceptNavigation(url); }

// m_ended keeps a refusal from being reported again when the attempt has already ended.
void OutlookContactsImpl::importContacts(QString strRedirectUrl) {
    // The redirect never loads: its answer is read at the navigation. A
    // provider page that reports a refusal still ends the import.
    if (strRedirectUrl.contains(QLatin1String("error=access_denied")) && !m_ended) failed();
}

void OutlookContactsImpl::failed() {
    m_ended = true;
    // A sign-in that fails before a token arrives never turned loading on, so its outcome goes out
    // without a loading change.
    if (m_loading)
        slotImportResult(false, true, importFailed());
    else
        emit sigImportFinished(false, true, importFailed());
}

void OutlookContactsImpl::onToken(const QString& token) {
    // Set before the request, so that the failure path below switches it off again.
    setLoading(true);
    if (!m_http->requestContacts(token)) slotImportResult(false, true, importFailed());
}

void OutlookContactsImpl::slotImportResult(bool successed, bool noFailed, QString tipMsg) {
    m_ended = true;
    setLoading(false);
    emit sigImportFinished(successed, noFailed, tipMsg);
}

void OutlookContactsImpl::slotRequestResult(int nResult, QVariant varInfo) {
    if (nResult != 0) {
        slotImportResult(false, true, importFailed());
        return;
    }
    // A QVariant of another type yields an empty list, which the importer reports as a failed
    // import.
    m_importer->importContacts(varInfo.value<QList<Im::FriendImportInfo>>(), 0);
}
