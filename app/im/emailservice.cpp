#include "im/emailservice.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrlQuery>
#include <cstdio>

#include "im/mailaddress.h"
#include "shell/configmgr.h"
#include "shell/logcategories.h"
#include "webservice/mailaction.h"

struct EmailService::Private {
    CMailAction action;  // never given work: no mail path here
};

EmailService* EmailService::getInstance() {
    static EmailService instance;
    return &instance;
}

EmailService::EmailService() : d(std::make_unique<Private>()) {}

EmailService::~EmailService() = default;

QString EmailService::webMailHost() { return ConfigMgr::webMailHost(); }

namespace {

// QUrlQuery reads "%XX" as already encoded and keeps "+", which form-style
// readers take for a space: both are escaped here, the rest once by QUrlQuery.
QString escapeDelimiters(QString value) {
    value.replace(QLatin1Char('%'), QStringLiteral("%25"));
    value.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    return value;
}

}  // namespace

QUrl EmailService::webMailUrl(const QString& host, const QString& subject, const QString& body, const QString& to) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(host);
    url.setPath(QStringLiteral("/mail/u/0/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("view"), QStringLiteral("cm"));
    query.addQueryItem(QStringLiteral("fs"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("tf"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("to"), escapeDelimiters(to));
    query.addQueryItem(QStringLiteral("su"), escapeDelimiters(subject));
    query.addQueryItem(QStringLiteral("body"), escapeDelimiters(body));
    url.setQuery(query);
    return url;
}

QUrl EmailService::mailtoUrl(const QString& subject, const QString& body, const QString& to) {
    QString text = body;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The address as the path: only an address passes, never a second field.
    if (invitemail::isMailAddress(to)) url.setPath(to);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), escapeDelimiters(subject));
    query.addQueryItem(QStringLiteral("body"), escapeDelimiters(text));
    url.setQuery(query);
    return url;
}

bool EmailService::sendEmailByGmail(const QString& subject, const QString& body) {
    const QUrl url = webMailUrl(webMailHost(), subject, body);
    if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcHome) << "EmailService::sendEmailByGmail lanuch gmail failed. Request data:" << url.host();
        return false;
    }
    return true;
}

bool EmailService::sendEmailByMailto(const QString& subject, const QString& body) {
    return QDesktopServices::openUrl(mailtoUrl(subject, body));
}

bool EmailService::urlEncode(const char* source, int sourceLength, char* target, int targetLength) {
    if (source == nullptr || target == nullptr || sourceLength < 1 || targetLength < 1) return false;
    int out = 0;
    for (int i = 0; i < sourceLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(source[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                           c == '-' || c == '.' || c == '_';
        if (plain || c == ' ') {
            if (out + 2 > targetLength) {
                target[out] = '\0';
                return false;
            }
            target[out++] = c == ' ' ? '+' : static_cast<char>(c);
            continue;
        }
        if (out + 4 > targetLength) {
            target[out] = '\0';
            return false;
        }
        std::snprintf(target + out, 4, "%%%02X", c);
        out += 3;
    }
    target[out] = '\0';
    return out > 0;
}

// The web-service path takes the request and sends nothing itself; callers
// are told the request was taken, and no result signal follows.
bool EmailService::sendEmailByWebService(int, int, int) { return true; }
