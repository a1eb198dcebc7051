/*
 * Builds invitation texts from the current room record and delivers them to a mailer or the
 * clipboard. Text actions are asynchronous: request() asks m_templates for a text and notes the
 * purpose in m_pending under the returned id, and the matching slot looks that id up when the text
 * arrives. copyUrl needs no template and finishes at once. Both copying paths end in copy(), which
 * also sets the toast.
 */
#include "invite/vlnologininvitationimpl.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>

#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "invite/dynamictemplatecontentimpl.h"
#include "invite/invitationmail.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"

namespace {

// The key is plain ASCII, but the fallback holds Chinese text and so has to be decoded as UTF-8.
QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

VlNoLoginInvitationImpl::VlNoLoginInvitationImpl(QObject* parent) : QObject(parent) { setWebService(nullptr); }

VlNoLoginInvitationImpl::~VlNoLoginInvitationImpl() = default;

void VlNoLoginInvitationImpl::setContainer(IConfDataContainer* container) { m_container = container; }

void VlNoLoginInvitationImpl::setWebService(CWebService* webService) {
    // Pending ids were issued by the template object replaced below; kept, they could be mistaken
    // for ids of the new one. Destroying the old object also drops its connections to the slots.
    m_pending.clear();
    m_templates = std::make_unique<DynamicTemplateContentImpl>(nullptr, webService);
    connect(m_templates.get(), &DynamicTemplateContentImpl::emailTemplateResult, this,
            &VlNoLoginInvitationImpl::slotEmailTemplate);
    connect(m_templates.get(), &DynamicTemplateContentImpl::copyTemplateResult, this,
            &VlNoLoginInvitationImpl::slotCopyTemplate);
}

IConfDataContainer* VlNoLoginInvitationImpl::container() const {
    return m_container != nullptr ? m_container : CoreServices::dataContainer();
}

void VlNoLoginInvitationImpl::setToastMsg(const QString& text) {
    m_toastMsg = text;
    emit toastMsgChanged(m_toastMsg);
}

bool VlNoLoginInvitationImpl::request(Purpose purpose) {
    IConfDataContainer* data = container();
    const RoomInfo* room = data != nullptr ? data->GetCurrentRoomInfo() : nullptr;
    // A record with RoomID 0 counts as no current room.
    if (room == nullptr || room->RoomID == 0) return false;
    const QString number = QString::number(room->LoginRoomNo);
    const QString subject = GuiCommon::wstringToQString(room->Name);
    // The cast reads the seconds as unsigned 32-bit: -1 becomes 4294967295, a date in 2106 instead
    // of 1969.
    const QString time = QDateTime::fromSecsSinceEpoch(static_cast<quint32>(room->StartTime))
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString url = GuiCommon::wstringToQString(room->AttendUrl);
    const uint id = purpose == CopyText ? m_templates->copyTemplate(number, subject, time, url)
                                        : m_templates->emailTemplate(number, subject, time, url);
    // Id 0 means no request was made, so nothing is noted. The entry is written after the call
    // returns, so a result must arrive later than that to be matched.
    if (id == 0) return false;
    m_pending[id] = purpose;
    return true;
}

bool VlNoLoginInvitationImpl::openDefaultEmail() { return request(OpenMailClient); }

bool VlNoLoginInvitationImpl::openGMail() { return request(OpenWebMail); }

bool VlNoLoginInvitationImpl::copyInfo() { return request(CopyText); }

bool VlNoLoginInvitationImpl::copyUrl() {
    IConfDataContainer* data = container();
    const RoomInfo* room = data != nullptr ? data->GetCurrentRoomInfo() : nullptr;
    if (room == nullptr || room->RoomID == 0) return false;
    return copy(GuiCommon::wstringToQString(room->AttendUrl));
}

bool VlNoLoginInvitationImpl::copy(const QString& content) {
    // Empty content leaves both the clipboard and the toast as they were.
    if (content.isEmpty()) return false;
    QGuiApplication::clipboard()->setText(content, QClipboard::Clipboard);
    setToastMsg(text("VL10618", "已拷贝"));
    return true;
}

void VlNoLoginInvitationImpl::slotEmailTemplate(uint nID, bool success, QString strContent) {
    auto it = m_pending.find(nID);
    // Ids that are not pending are ignored, such as those dropped by setWebService. A known entry
    // is erased before success is checked, so a failed request leaves nothing behind.
    if (it == m_pending.end()) return;
    const Purpose purpose = it->second;
    m_pending.erase(it);
    if (!success || (purpose != OpenMailClient && purpose != OpenWebMail)) return;
    if (QDesktopServices::openUrl(InvitationMail::url(purpose == OpenWebMail, strContent))) emit openEmailSuccessed();
}

void VlNoLoginInvitationImpl::slotCopyTemplate(uint nID, bool success, QString strContent) {
    auto it = m_pending.find(nID);
    if (it == m_pending.end()) return;
    const Purpose purpose = it->second;
    m_pending.erase(it);
    if (!success || purpose != CopyText) return;
    // The template text carries line breaks as two characters, a backslash and an n; each pair
    // becomes one real newline before copying.
    strContent.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    copy(strContent);
}
