/*
 * Turns the template's two-character "\n" sequences into CR LF before the text goes into an
 * address, then lets webMail choose between a web compose page and a mailto address.
 */
#include "invite/invitationmail.h"

#include "im/emailservice.h"
#include "shell/cvllanguagemanager.h"

QUrl InvitationMail::url(bool webMail, const QString& templateText) {
    QString body = templateText;
    body.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    const QString subject = CVLLanguageManager::getInstance()->text(QStringLiteral("VL00488"),
                                                                    QString::fromUtf8("Hi，来和我一起参加会议吧"));
    return webMail ? EmailService::webMailUrl(EmailService::webMailHost(), subject, body)
                   : EmailService::mailtoUrl(subject, body);
}
