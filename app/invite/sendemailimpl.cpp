/*
 * Mails an invitation unless the same address was mailed less than 60 seconds ago, in which case
 * the success toast is shown again without a new mail. m_lastSent holds the send time per address,
 * and m_pending ties each request id to its address until the mailer's result arrives. A failed
 * result lifts the guard.
 */
#include "invite/sendemailimpl.h"

#include <QDateTime>

#include "invite/generalmailimpl.h"
#include "shell/cvllanguagemanager.h"

namespace {

QString sentText() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL10495"), QString::fromUtf8("邀请邮件已发送。"));
}

}  // namespace

SendEmailImpl::SendEmailImpl(QObject* parent) : QObject(parent) {}

SendEmailImpl::~SendEmailImpl() {
    if (m_mailer) disconnect(m_mailer.get(), nullptr, this, nullptr);
}

void SendEmailImpl::setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

void SendEmailImpl::setContainer(IConfDataContainer* container) { m_container = container; }

GeneralMailImpl* SendEmailImpl::mailer() const { return m_mailer.get(); }

qint64 SendEmailImpl::now() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

void SendEmailImpl::joinVelmora(const QString& strInvitedEmail, const QString& strInvitedNickName) {
    const auto last = m_lastSent.constFind(strInvitedEmail);
    if (last != m_lastSent.constEnd()) {
        const qint64 since = now() - last.value();
        // With the last mail at 100000, a call at 159999 is held back and one at 160000 sends. A
        // negative difference, after the clock was set back, does not block sending.
        if (since >= 0 && since < kRepeatGuardMs) {
            emit sigInviteMailToast(strInvitedEmail, sentText());
            return;
        }
    }
    if (!m_mailer) {
        // The container is handed over only here, so setContainer has to come before the first
        // mail.
        m_mailer = std::make_unique<GeneralMailImpl>(nullptr, m_container);
        connect(m_mailer.get(), &GeneralMailImpl::sigSendInviteMailResult, this,
                &SendEmailImpl::slotSendInviteMailResult);
    }
    const uint id = m_mailer->sendInviteMail(strInvitedEmail, strInvitedNickName);
    // Id 0 leaves both maps untouched, so a retry is not held back.
    if (id == 0) return;
    m_lastSent[strInvitedEmail] = now();
    m_pending[id] = strInvitedEmail;
}

void SendEmailImpl::slotSendInviteMailResult(uint nID, bool success, QString strInvitedEmail) {
    const auto it = m_pending.find(nID);
    if (it == m_pending.end() || it.value() != strInvitedEmail) return;
    m_pending.erase(it);
    if (!success) {
        // Released at once, so that the user can try again.
        m_lastSent.remove(strInvitedEmail);
        return;
    }
    emit sigInviteMailToast(strInvitedEmail, sentText());
}
