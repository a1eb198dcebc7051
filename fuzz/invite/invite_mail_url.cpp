// The mail links of the invitations: the input's first line is the body,
// the second the subject, the third the recipient. Both links must parse
// back to exactly these values (the mail client's body with "\n" pairs as
// line breaks), and a recipient that is no address never reaches a link.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <cstdint>
#include <cstdlib>

#include "im/emailservice.h"
#include "im/mailaddress.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;

QString item(const QUrl& url, const char* key) {
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).split(QLatin1Char('\n'));
    const QString body = lines.value(0);
    const QString subject = lines.value(1);
    const QString to = lines.value(2);

    const QUrl mail = QUrl::fromEncoded(EmailService::mailtoUrl(subject, body, to).toEncoded(), QUrl::StrictMode);
    QString mailBody = body;
    mailBody.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    if (!mail.isValid() || mail.scheme() != QLatin1String("mailto") || item(mail, "subject") != subject ||
        item(mail, "body") != mailBody || QUrlQuery(mail).queryItems().size() != 2) {
        std::abort();
    }
    if (mail.path() != (invitemail::isMailAddress(to) ? to : QString())) std::abort();

    const QUrl web = QUrl::fromEncoded(
        EmailService::webMailUrl(QStringLiteral("mail.example.test"), subject, body, to).toEncoded(), QUrl::StrictMode);
    if (!web.isValid() || web.host() != QLatin1String("mail.example.test") ||
        web.path() != QLatin1String("/mail/u/0/") || item(web, "su") != subject || item(web, "body") != body ||
        item(web, "to") != to || QUrlQuery(web).queryItems().size() != 6 || !web.fragment().isEmpty()) {
        std::abort();
    }
    return 0;
}
