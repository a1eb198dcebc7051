/*
 * Carries one sign-in attempt from the authorisation address to the access token. After setClient,
 * begin stores a new state and verifier, and authorizationUrl sends the state with the verifier's
 * hash. readRedirect accepts a code only with that state, and tokenRequestBody then sends the
 * verifier itself for the server to check against the hash. Calling begin again in between breaks
 * the attempt, because both values are replaced.
 */
#include "shell/vloauthcodeflow.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// Draws from the system's random source. Without padding, 16 bytes give 22 characters and 32 bytes
// give 43, the shortest verifier PKCE permits.
QByteArray randomUrlSafe(int bytes) {
    QByteArray raw(bytes, '\0');
    for (int i = 0; i < bytes; ++i) raw[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Encodes the value but not the key, so a key from outside must be encoded first. An "&" in a
// value becomes "%26" and cannot split the pair.
QString encodedPair(const QString& key, const QString& value) {
    return key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Other schemes give -1, which is also what QUrl reports for an absent port.
int defaultPort(const QUrl& u) {
    return u.scheme() == QLatin1String("https") ? 443 : u.scheme() == QLatin1String("http") ? 80 : -1;
}

}  // namespace

bool VLOAuthCodeFlow::usable() const {
    return !m_client.clientId.isEmpty() && isAllowedEndpoint(m_client.authUrl) &&
           isAllowedEndpoint(m_client.redirectUrl) && isAllowedEndpoint(m_client.tokenUrl);
}

// An answer to an address made before this call no longer matches and is read as StateMismatch.
void VLOAuthCodeFlow::begin() {
    m_state = QString::fromLatin1(randomUrlSafe(16));
    m_verifier = randomUrlSafe(32);
}

QUrl VLOAuthCodeFlow::authorizationUrl() const {
    QUrl url = m_client.authUrl;
    QStringList items;
    // Taken in encoded form, because the items are joined as text and not encoded again.
    const QString existing = url.query(QUrl::FullyEncoded);
    if (!existing.isEmpty()) items << existing;
    items << encodedPair(QStringLiteral("client_id"), m_client.clientId)
          << encodedPair(QStringLiteral("response_type"), QStringLiteral("code"))
          << encodedPair(QStringLiteral("scope"), m_client.scope)
          << encodedPair(QStringLiteral("redirect_uri"), redirectText())
          << encodedPair(QStringLiteral("state"), m_state)
          << encodedPair(QStringLiteral("code_challenge"), QString::fromLatin1(codeChallenge(m_verifier)))
          << encodedPair(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    items << m_client.extraQuery;
    // The items are already encoded; strict mode keeps the parser from repairing them.
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// Both the authorisation address and the token request use this text, since OAuth requires the two
// redirect_uri values to be identical. The configured spelling is preferred because parsing into a
// QUrl may normalise it.
QString VLOAuthCodeFlow::redirectText() const {
    return m_client.redirectUri.isEmpty() ? m_client.redirectUrl.toString(QUrl::FullyEncoded) : m_client.redirectUri;
}

bool VLOAuthCodeFlow::isRedirect(const QUrl& url) const { return sameEndpoint(url, m_client.redirectUrl); }

QNetworkRequest VLOAuthCodeFlow::tokenRequest() const {
    QNetworkRequest request(m_client.tokenUrl);
    // Following a redirect could carry the code and verifier to another address. A 3xx answer
    // stays as it is and yields no token, since readAccessToken wants 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

QByteArray VLOAuthCodeFlow::tokenRequestBody(const QString& code) const {
    const QStringList form = {encodedPair(QStringLiteral("grant_type"), QStringLiteral("authorization_code")),
                              encodedPair(QStringLiteral("code"), code),
                              encodedPair(QStringLiteral("redirect_uri"), redirectText()),
                              encodedPair(QStringLiteral("client_id"), m_client.clientId),
                              encodedPair(QStringLiteral("code_verifier"), QString::fromLatin1(m_verifier))};
    return form.join(QLatin1Char('&')).toLatin1();
}

QString VLOAuthCodeFlow::readAccessToken(int httpStatus, const QByteArray& body) {
    if (httpStatus != 200) return QString();
    // Malformed JSON, a non-object or a missing key all lead to a value that is not a string, and
    // so to the empty result.
    const QJsonValue v = QJsonDocument::fromJson(body).object().value(QLatin1String("access_token"));
    return v.isString() ? v.toString() : QString();
}

VLOAuthCodeFlow::Client VLOAuthCodeFlow::clientFromAuthorizationUrl(const QString& oauthUrl, const QString& redirectUrl,
                                                                    const QString& tokenUrl) {
    Client client;
    QUrl auth(oauthUrl.trimmed(), QUrl::StrictMode);
    const QUrlQuery query(auth);
    client.clientId = query.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    client.scope = query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded);
    // authorizationUrl adds these keys itself; keeping them from the configured address would send
    // them twice.
    static const QStringList own = {QStringLiteral("client_id"),
                                    QStringLiteral("scope"),
                                    QStringLiteral("response_type"),
                                    QStringLiteral("redirect_uri"),
                                    QStringLiteral("state"),
                                    QStringLiteral("code_challenge"),
                                    QStringLiteral("code_challenge_method")};
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (own.contains(item.first)) continue;
        // The key was decoded by queryItems and encodedPair leaves keys alone, so it is encoded
        // here.
        client.extraQuery << encodedPair(QString::fromLatin1(QUrl::toPercentEncoding(item.first)), item.second);
    }
    // The query now lives in the client's fields; left in place, authorizationUrl would put it in
    // front and repeat it.
    auth.setQuery(QString());
    auth.setFragment(QString());
    client.authUrl = auth;
    client.redirectUri = redirectUrl.trimmed();
    client.redirectUrl = QUrl(client.redirectUri, QUrl::StrictMode);
    client.tokenUrl = QUrl(tokenUrl.trimmed(), QUrl::StrictMode);
    return client;
}

bool VLOAuthCodeFlow::isAllowedEndpoint(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost")) return true;
    // Parses numeric addresses without a name lookup; any other host name gives a null address and
    // is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool VLOAuthCodeFlow::sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Query and fragment are left out because the answer arrives in the query. Paths must match
// exactly: "/cb" and "/cb/" differ.
bool VLOAuthCodeFlow::sameEndpoint(const QUrl& a, const QUrl& b) {
    return sameOrigin(a, b) && a.path(QUrl::FullyEncoded) == b.path(QUrl::FullyEncoded);
}

// Hashes the verifier's text, not the random bytes behind it, as S256 demands; the 32-byte digest
// becomes 43 characters.
QByteArray VLOAuthCodeFlow::codeChallenge(const QByteArray& verifier) {
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

VLOAuthCodeFlow::Redirect VLOAuthCodeFlow::readRedirect(const QUrl& url, const QUrl& redirectUrl,
                                                        const QString& expectedState) {
    Redirect r;
    if (!sameEndpoint(url, redirectUrl)) return r;
    const QUrlQuery query(url);
    // Returns the first value and flags a repeated key. The flag is never cleared, so one repeat
    // among the three lookups is enough.
    auto single = [&query](const char* key, bool* twice) {
        const QStringList all = query.allQueryItemValues(QLatin1String(key), QUrl::FullyDecoded);
        if (all.size() > 1) *twice = true;
        return all.isEmpty() ? QString() : all.first();
    };
    bool twice = false;
    const QString error = single("error", &twice);
    const QString state = single("state", &twice);
    const QString code = single("code", &twice);
    // Comes first because with a repeated key it is unclear which value counts: "code=a&code=b" is
    // an Error even with the right state.
    if (twice) {
        r.kind = RedirectKind::Error;
    } else if (expectedState.isEmpty() || state != expectedState) {
        // Also an error answer must carry our state: otherwise it is not ours.
        r.kind = RedirectKind::StateMismatch;
    } else if (error == QLatin1String("access_denied")) {
        r.kind = RedirectKind::Denied;
    } else if (!error.isEmpty()) {
        r.kind = RedirectKind::Error;
    } else if (code.isEmpty()) {
        r.kind = RedirectKind::NoCode;
    } else {
        r.kind = RedirectKind::Code;
        // Filled in this case alone; with any other kind the code stays empty.
        r.code = code;
    }
    return r;
}

// Drops the query, where a redirect carries its code and state, and leaves scheme, host, port and
// path.
QString VLOAuthCodeFlow::logSafe(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded);
}
