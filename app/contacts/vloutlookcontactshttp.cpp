/*
 * Runs a contacts import as a loop between the UI thread and the REST pool. requestContacts resets
 * the state and sends the first request; OnHttpApiActionResult turns the answer into a record on a
 * worker; slotRawHttpResult appends that record's entries and either sends the next link or emits
 * the total. The bearer header travels with each request in extraList and returns in the record,
 * so the next page can be asked for without a token member. The gathered list, the request count
 * and the first address belong to the UI thread's methods; the worker touches m_seen alone, under
 * m_mutex.
 */
#include "contacts/vloutlookcontactshttp.h"

#include <QMutexLocker>
#include <QSettings>

#include "contacts/addressbookreader.h"
#include "im/homerestenv.h"
#include "rest/rawhttpapiaction.h"
#include "shell/configmgr.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"
#include "shell/thirdcontactsconfig.h"
#include "shell/uithread.h"
#include "shell/vloauthcodeflow.h"

namespace {

LoginUser* signedInUser() {
    LoginUserMgr* users = LoginUserMgr::getInstance();
    LoginUser* user = users != nullptr ? users->loginUser() : nullptr;
    return user != nullptr && user->userId() != 0 ? user : nullptr;
}

// An out-of-range value is not clamped to the nearest limit: 250 is taken as it is, but 0, 10001
// or "abc" each give the default of 100.
int configuredPageCap() {
    ConfigMgr* config = ConfigMgr::getInstance();
    if (config == nullptr) return VlOutlookContactsHttp::kDefaultPageCap;
    const QSettings ini(config->iniPath(), QSettings::IniFormat);
    bool ok = false;
    const int cap = ini.value(QStringLiteral("Contacts/OutlookPageCap")).toInt(&ok);
    return ok && cap >= 1 && cap <= 10000 ? cap : VlOutlookContactsHttp::kDefaultPageCap;
}

}  // namespace

VlOutlookContactsHttp::VlOutlookContactsHttp(QObject* parent)
    : QObject(parent), m_action(std::make_unique<RawHttpApiAction>()) {
    qRegisterMetaType<VlOutlookContacts>("VlOutlookContacts");
    qRegisterMetaType<QList<Im::FriendImportInfo>>("QList<Im::FriendImportInfo>");
    m_action->SetThreadPool(HomeRestEnv::threadPool());
    m_action->SetNotify(this);
    // The signal is emitted on a worker while this object lives on the UI thread, so the automatic
    // connection queues the slot there.
    connect(this, &VlOutlookContactsHttp::sigRawHttpResult, this, &VlOutlookContactsHttp::slotRawHttpResult);
}

// The action was given a raw pointer to this object, so it is taken back before the members are
// destroyed.
VlOutlookContactsHttp::~VlOutlookContactsHttp() { m_action->SetNotify(nullptr); }

// Both tests are needed: the first alone would accept another https host, and the token goes along
// with the request.
bool VlOutlookContactsHttp::mayFollow(const QUrl& next, const QUrl& first) {
    return VLOAuthCodeFlow::isAllowedEndpoint(next) && VLOAuthCodeFlow::sameOrigin(next, first);
}

bool VlOutlookContactsHttp::requestContacts(const QString& token) {
    // Cleared before the checks below, so a refused call also drops the entries of the import
    // before it.
    m_gathered.clear();
    {
        QMutexLocker lock(&m_mutex);
        m_seen.clear();
    }
    m_requests = 0;
    ConfigMgr* config = ConfigMgr::getInstance();
    ThirdContactsConfig* outlook = config != nullptr ? config->thirdContactsConfig(config->outlook()) : nullptr;
    if (signedInUser() == nullptr || outlook == nullptr || token.isEmpty()) return false;
    m_firstUrl = QUrl(outlook->resultUrl().trimmed(), QUrl::StrictMode);
    // The token goes only over https (loopback excepted).
    if (!VLOAuthCodeFlow::isAllowedEndpoint(m_firstUrl)) return false;
    // Read once per import; a changed setting counts from the next requestContacts on.
    m_pageCap = configuredPageCap();
    send(outlook->resultUrl().trimmed(), QStringLiteral("Bearer ") + token);
    return true;
}

void VlOutlookContactsHttp::send(const QString& url, const QString& authorization) {
    LoginUser* user = signedInUser();
    RawHttpApiParam param;
    // The id comes back with the result, where the slot compares it with the user signed in by
    // then.
    param.userId = user != nullptr ? user->userId() : 0;
    param.account = user != nullptr ? user->email().toStdString() : std::string();
    param.url = url.toStdString();
    param.headers.insert(QStringLiteral("Authorization"), authorization);
    // One header carries both preferences: two of one name would keep one.
    param.headers.insert(QStringLiteral("Prefer"), QStringLiteral("odata.track-changes, odata.maxpagesize=100000"));
    param.extraList.push_back(authorization.toStdString());
    ++m_requests;
    m_action->Execute(&param);
}

void VlOutlookContactsHttp::OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) {
    const auto& request = static_cast<const RawHttpApiParam&>(param);
    VlOutlookContacts record;
    record.userId = request.userId;
    if (!request.extraList.empty()) record.authorization = QString::fromStdString(request.extraList.front());
    int contactCount = 0;
    if (nResult == 0) {
        const auto& response = static_cast<const RawHttpApiResponse&>(resp);
        const AddressBookReader::OutlookPage page = AddressBookReader::readOutlookPage(
            response.text, QString::fromStdString(request.account), &m_seen, &m_mutex);
        if (!page.parsed)
            ShellServices::trace("Outlook contacts's repsonse parse fail. %s", page.error.toUtf8().constData());
        record.contacts = page.contacts;
        record.nextUrl = page.nextUrl;
        contactCount = page.contactCount;
    }
    // A link alone does not continue the import: a page with a contact count of 0 ends it even
    // when it names a next address.
    record.hasMore = contactCount >= 1 && !record.nextUrl.isEmpty();
    emit sigRawHttpResult(nResult, QVariant::fromValue(record));
}

void VlOutlookContactsHttp::slotRawHttpResult(int nResult, QVariant varInfo) {
    VL_ASSERT_UI_THREAD();
    LoginUser* user = signedInUser();
    if (user == nullptr) return;
    const VlOutlookContacts record = varInfo.value<VlOutlookContacts>();
    // The account changed while the request was under way: the page is dropped and
    // sigRequestResult is not emitted.
    if (record.userId != user->userId()) return;
    bool more = false;
    if (nResult == 0) {
        m_gathered.append(record.contacts);
        if (record.hasMore) {
            const QUrl next(record.nextUrl, QUrl::StrictMode);
            if (!mayFollow(next, m_firstUrl)) {
                qCDebug(lcHome, "Outlook contacts: a delta link to another address is not followed");
            } else if (m_requests >= m_pageCap) {
                // With a cap of 3, m_requests is 3 when the third page arrives, so that page is
                // still gathered but its link is not followed.
                qCDebug(lcHome, "Outlook contacts: the page cap of %d is reached", m_pageCap);
            } else {
                send(record.nextUrl, record.authorization);
                more = true;
            }
        }
    }
    if (more) return;
    // A late failure does not lose earlier pages: if page one gave 40 entries and page two fails,
    // the result is 0 with those 40. The error code is passed on when nothing was gathered.
    const int code = m_gathered.isEmpty() ? nResult : 0;
    emit sigRequestResult(code, QVariant::fromValue(m_gathered));
}
