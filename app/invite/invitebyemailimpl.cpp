/*
 * Runs two separate flows that report through toasts and signals. sendInviteEmail() drops repeated
 * addresses, passes the list to the sender and leaves it to slotInviteFinished() to end the
 * loading state. The open and copy methods ask the templates object for the invitation text
 * through requestTemplate(), which records the purpose under the request id; the answering slot
 * looks the id up, removes it, then opens a mail address or fills the clipboard. Ids with no entry
 * are ignored.
 */
#include "invite/invitebyemailimpl.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <map>

#include "invite/dynamictemplatecontentimpl.h"
#include "invite/invitationmail.h"
#include "invite/meetinginviteemailimpl.h"
#include "shell/cvllanguagemanager.h"
#include "shell/homeside.h"
#include "shell/systeminfoabout.h"

namespace {

QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

struct InviteByEmailImpl::Private {
    std::unique_ptr<DynamicTemplateContentImpl> templates;
    std::map<uint, Purpose> pending;
    std::unique_ptr<MeetingInviteEmailImpl> sender;
    uint roomId = 0;  // of the invitation being sent
};

InviteByEmailImpl::InviteByEmailImpl(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    makeTemplates(nullptr);
    d->sender = std::make_unique<MeetingInviteEmailImpl>();
    connect(d->sender.get(), &MeetingInviteEmailImpl::sigInviteFinished, this, &InviteByEmailImpl::slotInviteFinished);
    connect(d->sender.get(), &MeetingInviteEmailImpl::sigErrorMsg, this, &InviteByEmailImpl::slotErrorMsg);
}

InviteByEmailImpl::~InviteByEmailImpl() {
    // The members are destroyed after this body, while this object is still a connected QObject;
    // without the disconnects a signal sent during their teardown would run a slot on
    // half-destroyed state.
    disconnect(d->sender.get(), nullptr, this, nullptr);
    disconnect(d->templates.get(), nullptr, this, nullptr);
}

void InviteByEmailImpl::makeTemplates(CWebService* webService) {
    // Ids recorded for the old object must not match those of its replacement. Clearing first also
    // makes the slots ignore whatever the old one emits while it is being replaced.
    d->pending.clear();
    d->templates = std::make_unique<DynamicTemplateContentImpl>(nullptr, webService);
    connect(d->templates.get(), &DynamicTemplateContentImpl::emailTemplateResult, this,
            &InviteByEmailImpl::slotEmailTemplate);
    connect(d->templates.get(), &DynamicTemplateContentImpl::copyTemplateResult, this,
            &InviteByEmailImpl::slotCopyTemplate);
}

void InviteByEmailImpl::setWebService(CWebService* webService) { makeTemplates(webService); }

// The pointer holds until the next setWebService(), which destroys the object behind it.
DynamicTemplateContentImpl* InviteByEmailImpl::templates() const { return d->templates.get(); }

MeetingInviteEmailImpl* InviteByEmailImpl::sender() const { return d->sender.get(); }

void InviteByEmailImpl::setInviteLoading(bool loading) {
    m_inviteLoading = loading;
    emit inviteLoadingChanged(loading);
}

bool InviteByEmailImpl::sendInviteEmail(uint nRoomId, const QString& strEmails, const QDateTime& dtStartTime,
                                        const QString& strTimeZone) {
    setInviteLoading(true);
    QStringList list;
    for (const QString& part : strEmails.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!list.contains(part)) list << part;
    if (list.isEmpty()) {
        setInviteLoading(false);
        emit sigToastMsg(text("VL00056", "请输入有效的电子邮件地址"));
        return false;
    }
    // Set before sendEmail(), so that slotInviteFinished() refreshes the right room even if the
    // result comes during the call.
    d->roomId = nRoomId;
    d->sender->sendEmail(nRoomId, list, dtStartTime, strTimeZone);
    return true;
}

void InviteByEmailImpl::slotInviteFinished(bool bSuccess) {
    setInviteLoading(false);
    if (bSuccess) HomeSide::refreshMeetingInvitees(d->roomId);
    emit sigToastMsg(bSuccess ? text("VL00105", "邀请成功") : text("VL00056", "请输入有效的电子邮件地址"));
    emit sigInviteFinish(bSuccess);
}

void InviteByEmailImpl::slotErrorMsg(QString /*strError*/) {}

QString InviteByEmailImpl::formatInviteTime(const QDateTime& start, const QString& timeZoneCode) {
    SystemInfoAbout* info = SystemInfoAbout::getInstance();
    // A false timeMode() selects the twelve-hour clock; with no SystemInfoAbout the twelve-hour
    // flag stays off.
    const bool twelveHour = info != nullptr && !info->timeMode();
    return DynamicTemplateContentImpl::formatMeetingTime(
        start, timeZoneCode, CVLLanguageManager::getInstance()->currentLanguage(), twelveHour);
}

bool InviteByEmailImpl::requestTemplate(Purpose purpose, const QString& number, const QString& name, const QString& url,
                                        const QDateTime& start, const QString& zoneCode) {
    const QString time = formatInviteTime(start, zoneCode);
    // The entry is made once the id is known, so an answer emitted within the call would find none
    // and be dropped; the templates object has to answer later.
    const uint id = purpose == CopyText ? d->templates->copyTemplate(number, name, time, url)
                                        : d->templates->emailTemplate(number, name, time, url);
    // An id of 0 was not sent: nothing will answer it.
    if (id != 0) d->pending[id] = purpose;
    return true;
}

// The two unnamed parameters take no part; the time in the text comes from dtStartTime.
bool InviteByEmailImpl::openDefaultEmail(bool, const QString& strMeetingNo, const QString& strMeetingName,
                                         const QString& strMeetingUrl, const QDateTime& dtStartTime, const QDateTime&,
                                         const QString& strTimeZoneCode) {
    return requestTemplate(OpenMailClient, strMeetingNo, strMeetingName, strMeetingUrl, dtStartTime, strTimeZoneCode);
}

bool InviteByEmailImpl::openGMail(bool, const QString& strMeetingNo, const QString& strMeetingName,
                                  const QString& strMeetingUrl, const QDateTime& dtStartTime, const QDateTime&,
                                  const QString& strTimeZoneCode) {
    return requestTemplate(OpenWebMail, strMeetingNo, strMeetingName, strMeetingUrl, dtStartTime, strTimeZoneCode);
}

bool InviteByEmailImpl::copyInfo(bool, const QString& strMeetingNo, const QString& strMeetingName,
                                 const QString& strMeetingUrl, const QDateTime& dtStartTime, const QDateTime&,
                                 const QString& strTimeZoneCode) {
    return requestTemplate(CopyText, strMeetingNo, strMeetingName, strMeetingUrl, dtStartTime, strTimeZoneCode);
}

void InviteByEmailImpl::slotEmailTemplate(uint nID, bool success, QString strContent) {
    auto it = d->pending.find(nID);
    if (it == d->pending.end()) return;
    const Purpose purpose = it->second;
    // Removed before acting, so an id is served once, even when opening the address lets further
    // events run.
    d->pending.erase(it);
    if (!success) {
        templateFailed();
        return;
    }
    if (purpose != OpenMailClient && purpose != OpenWebMail) return;
    // A true result says that the desktop took the address, not that a mail was written or sent.
    if (QDesktopServices::openUrl(InvitationMail::url(purpose == OpenWebMail, strContent)))
        emit sigOpenEmailSuccessed();
}

void InviteByEmailImpl::slotCopyTemplate(uint nID, bool success, QString strContent) {
    auto it = d->pending.find(nID);
    if (it == d->pending.end()) return;
    const Purpose purpose = it->second;
    d->pending.erase(it);
    if (!success) {
        templateFailed();
        return;
    }
    if (purpose != CopyText) return;
    // The clipboard text gets a bare line feed, unlike the mail body, where InvitationMail::url()
    // puts CR LF.
    strContent.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    copy(strContent);
}

void InviteByEmailImpl::templateFailed() {
    // Without the invitation text nothing is copied or opened: the user
    // hears why rather than nothing.
    emit sigToastMsg(text("VL10473", "连接服务器失败,请稍后重试"));
}

// An empty text leaves the clipboard as it was, shows no toast and returns false.
bool InviteByEmailImpl::copy(const QString& strCopyContent) {
    if (strCopyContent.isEmpty()) return false;
    QGuiApplication::clipboard()->setText(strCopyContent, QClipboard::Clipboard);
    emit sigToastMsg(text("VL10618", "已拷贝"));
    return true;
}
