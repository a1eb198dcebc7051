/*
 * Serves the contact window by starting requests on the invitation, mail and IM objects and
 * turning their answers into links, clipboard text or toasts. Text requests are remembered by
 * request id together with the intended use, renames and additions by user id. An answer slot
 * first looks for its entry and returns if there is none, because the shared services' signals
 * reach every connected object. The connections are made in the constructor and dropped in the
 * destructor.
 */
#include "contacts/contactsdetailimpl.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include "contacts/chatsdatamgr.h"
#include "contacts/imchatimpl.h"
#include "im/emailservice.h"
#include "im/imbizservice.h"
#include "invite/sendemailimpl.h"
#include "invite/sendemailmgr.h"
#include "invite/userinvitecontentimpl.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace {

QString lan(const char* key, const QString& text) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), text);
}

// Can be null, so callers check: askText then sends user id 0, and the mail subject gets an empty
// name.
LoginUser* loginUser() {
    LoginUserMgr* users = LoginUserMgr::getInstance();
    return users != nullptr ? users->loginUser() : nullptr;
}

// The service's texts carry a backslash and "n" for each line break.
QString withLineBreaks(QString text) { return text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n")); }

}  // namespace

ContactsDetailImpl::ContactsDetailImpl(QObject* parent) : QObject(parent), m_content(new UserInviteContentImpl(this)) {
    // The content object is a child: its destructor drops the web-service
    // callback, so a late answer finds nobody.
    m_connections << connect(m_content, &UserInviteContentImpl::sigCopyContentResult, this,
                             &ContactsDetailImpl::slotCopyContentResult);
    m_connections << connect(m_content, &UserInviteContentImpl::sigEmailContentResult, this,
                             &ContactsDetailImpl::slotEmailContentResult);
    m_connections << connect(ImBizService::getInstance(), &ImBizService::sgl_modifyFriendInfo, this,
                             &ContactsDetailImpl::slotModifyFriendInfo);
    // Connected only if both objects exist at this moment; no later step makes up for it.
    if (ChatsDataMgr* data = ChatsDataMgr::getInstance())
        if (ImChatImpl* chat = data->imChatImpl())
            m_connections << connect(chat, &ImChatImpl::sigAddContactsFinished, this,
                                     &ContactsDetailImpl::slotAddContactsFinished);
    // Joined signal to signal: the toast is passed on as it comes, without a pending entry.
    if (SendEmailMgr* mail = SendEmailMgr::getInstance())
        if (SendEmailImpl* send = mail->sendEmailImpl())
            m_connections << connect(send, &SendEmailImpl::sigInviteMailToast, this,
                                     &ContactsDetailImpl::sigEmailToastMsg);
}

ContactsDetailImpl::~ContactsDetailImpl() {
    // Disconnecting here means no slot can run once the pending containers are gone; QObject's own
    // destructor would disconnect only after the members are destroyed.
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
}

QUrl ContactsDetailImpl::defaultMailUrl(const QString& to, const QString& subject, const QString& text) {
    // EmailService takes the recipient last, unlike this function. The arguments are all strings,
    // so a swapped pair would still compile.
    return EmailService::mailtoUrl(subject, withLineBreaks(text), to);
}

QUrl ContactsDetailImpl::gmailUrl(const QString& to, const QString& subject, const QString& text) {
    return EmailService::webMailUrl(EmailService::webMailHost(), subject, withLineBreaks(text), to);
}

// The id is known only once the call returns, so the entry can match only an answer that arrives
// later. An id of 0 is not recorded, as there is no request to wait for.
void ContactsDetailImpl::askText(int use, const QString& email) {
    LoginUser* user = loginUser();
    const quint64 userId = user != nullptr ? user->userId() : 0;
    const uint id = use == 2 ? m_content->copyContent(userId, email) : m_content->emailContent(userId, email);
    if (id != 0) m_pendingTexts.insert(id, use);
}

void ContactsDetailImpl::openDefaultEmail(QString strEmail) { askText(0, strEmail); }

void ContactsDetailImpl::openGmail(QString strEmail) { askText(1, strEmail); }

void ContactsDetailImpl::copyInfo(QString strEmail) { askText(2, strEmail); }

void ContactsDetailImpl::velmora(QString strEmail, QString strNickName) {
    SendEmailMgr* mail = SendEmailMgr::getInstance();
    SendEmailImpl* send = mail != nullptr ? mail->sendEmailImpl() : nullptr;
    if (send != nullptr) send->joinVelmora(strEmail, strNickName);
}

void ContactsDetailImpl::slotCopyContentResult(uint nID, bool success, QString strContent) {
    // The default of -1 lets one comparison turn away both unknown ids and ids that were requested
    // for a mail.
    if (!success || m_pendingTexts.value(nID, -1) != 2) return;
    m_pendingTexts.remove(nID);
    // The clipboard gets a bare line feed, while the mail links get carriage return and line feed:
    // "Hi", backslash, n, "Bob" is 7 characters in the service's text, 6 here and 7 in a link.
    strContent.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // An empty text leaves the clipboard as it was and shows no toast.
    if (strContent.isEmpty()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(strContent);
    emit sigToastMsg(lan("VL10618", QStringLiteral("已拷贝")));
}

void ContactsDetailImpl::slotEmailContentResult(uint nID, bool success, QString strEmail, QString strContent) {
    if (!success || !m_pendingTexts.contains(nID)) return;
    // Taking the entry out before opening the link means a repeated answer with the same id opens
    // nothing.
    const int use = m_pendingTexts.take(nID);
    LoginUser* user = loginUser();
    QString subject = lan("VL10038", QStringLiteral("XXX邀请你加入Velmora"));
    // The letters XXX mark the place of the inviter's name, so every translation of this subject
    // has to keep them.
    subject.replace(QStringLiteral("XXX"), user != nullptr ? user->displayName() : QString());
    if (use == 0)
        QDesktopServices::openUrl(defaultMailUrl(strEmail, subject, strContent));
    else if (use == 1)
        QDesktopServices::openUrl(gmailUrl(strEmail, subject, strContent));
}

// The pending renames form a set: two requests for the same friend share one entry, which the
// first reply uses up.
void ContactsDetailImpl::modifyRemarkName(qulonglong nUserId, QString strRemarkName) {
    m_pendingRenames.insert(nUserId);
    if (!ImBizService::getInstance()->modifyFriendInfo(nUserId, strRemarkName)) {
        emit sigModifyRemarkNameFailed();
        emit sigToastMsg(lan("VL10473", QStringLiteral("连接服务器失败,请稍后重试")));
    }
}

void ContactsDetailImpl::slotModifyFriendInfo(bool success, Im::ImResponsePkgHeader header) {
    // The reply names the friend where the request did: in destUserId.
    if (!m_pendingRenames.remove(header.destUserId)) return;
    // Success emits nothing; the window hears only of failures.
    if (success) return;
    emit sigModifyRemarkNameFailed();
    emit sigToastMsg(lan("VL10122", QStringLiteral("保存失败，请检查连接后重试")));
}

void ContactsDetailImpl::addToContacts(qlonglong nUserId) {
    ChatsDataMgr* data = ChatsDataMgr::getInstance();
    ImChatImpl* chat = data != nullptr ? data->imChatImpl() : nullptr;
    if (chat == nullptr) return;
    // The cast gives the unsigned type that the answer's id has, so the set lookup matches: 5
    // stays 5, and -1 would become 18446744073709551615.
    const quint64 id = static_cast<quint64>(nUserId);
    // Pending before the call: a contact already listed is answered at once.
    m_pendingAdds.insert(id);
    // A refused request is withdrawn, so an answer to somebody else's request for the same user
    // shows no toast here.
    if (!chat->addContacts(id)) m_pendingAdds.remove(id);
}

void ContactsDetailImpl::slotAddContactsFinished(bool bResult, qulonglong nUserId, QString strName,
                                                 QString strErrorMsg) {
    Q_UNUSED(strName)
    if (!m_pendingAdds.remove(nUserId)) return;
    // On failure the text from the signal is shown unchanged; only the success text is looked up
    // here.
    emit sigToastMsg(bResult ? lan("VL00963", QStringLiteral("添加成功")) : strErrorMsg);
}
