/*
 * Turns a launch link into a WebUrlParam. parseLaunchLink looks for the marker, lets
 * decodeLaunchLinkPayload strip the wrapping and undo Base64 and then percent-encoding, splits the
 * text at ";" and has findValue pick out the keys. Numbers that do not parse become 0, and the
 * closing checks rely on that to reject commands without a meeting number.
 */
#include "entry/weburlparam.h"

#include <QByteArray>
#include <QUrl>
#include <QVector>

namespace {

const QString kMarker = QStringLiteral("://");

// Overflow counts as a failure too: "3000000000" does not fit an int and gives 0.
int toIntOrZero(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Splits at ";" and takes the value of the first pair that begins with key.
// A key inside another pair's value is not a key.
bool findValue(const QVector<QStringRef>& pairs, const QString& key, QString& value) {
    // The key carries its "=", so "account=" does not match the pair "accountPwd=x".
    for (const QStringRef& pair : pairs) {
        if (!pair.startsWith(key)) continue;
        QString v = pair.mid(key.size()).toString();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        else if (v == QLatin1String("\""))
            v.clear();
        value = v;
        return true;
    }
    return false;
}

}  // namespace

QString WebUrlParam::describe() const {
    // A password that is set is logged as a fixed word and a missing one as nothing, so the log
    // still tells whether there was one.
    const QString hidden = QStringLiteral("<hidden>");
    return QStringLiteral("cmd:%1 account:%2 accountPwd:%3 roomNum:%4 nickname:%5 roomPwd:%6 email:%7 inviteEmail:%8")
        .arg(cmd)
        .arg(account, accountPwd.isEmpty() ? QString() : hidden)
        .arg(roomNum)
        .arg(nickname, roomPwd.isEmpty() ? QString() : hidden, email, inviteEmail);
}

QString decodeLaunchLinkPayload(const QString& link, const QString& webAddress) {
    const int marker = link.indexOf(kMarker);
    if (marker < 0) return QString();
    const int quote = link.startsWith(QLatin1Char('"')) ? 1 : 0;
    int start = marker + kMarker.size();
    int length = link.size() - start - quote;
    // mid() reads a length of -1 as "up to the end", so a negative length must not reach it.
    if (length < 0) length = 0;
    QString payload = link.mid(start, length);
    if (!webAddress.isEmpty()) {
        const QString prefix = webAddress + QLatin1Char('/');
        if (payload.startsWith(prefix)) payload = payload.mid(prefix.size());
    }
    if (payload.endsWith(QLatin1Char('/'))) payload.chop(1);
    const QByteArray decoded = QByteArray::fromBase64(payload.toUtf8());
    return QUrl::fromPercentEncoding(decoded);
}

LaunchLinkResult parseLaunchLink(const QString& link, const QString& webAddress, WebUrlParam& param) {
    if (!link.contains(kMarker)) return LaunchLinkResult::NoMarker;
    const QString text = decodeLaunchLinkPayload(link, webAddress);
    // The pairs point into text, which therefore has to outlive them.
    const QVector<QStringRef> pairs = text.splitRef(QLatin1Char(';'));

    // Comes after the marker check, so that a link without a marker leaves param as it was.
    param.reset();
    QString value;
    if (findValue(pairs, QStringLiteral("cmd="), value))
        param.cmd = toIntOrZero(value);
    else
        param.cmd = 0;
    findValue(pairs, QStringLiteral("account="), param.account);
    findValue(pairs, QStringLiteral("accountPwd="), param.accountPwd);
    if (findValue(pairs, QStringLiteral("roomNum="), value)) param.roomNum = toIntOrZero(value);
    findValue(pairs, QStringLiteral("nickname="), param.nickname);
    findValue(pairs, QStringLiteral("roomPwd="), param.roomPwd);
    findValue(pairs, QStringLiteral("email="), param.email);
    findValue(pairs, QStringLiteral("inviteEmail="), param.inviteEmail);
    // Splitting an empty string would give a list with one empty address.
    if (!param.inviteEmail.isEmpty()) param.inviteEmailList = param.inviteEmail.split(QLatin1Char(','));

    // With "cmd=1;roomNum=abc;nickname=Ann" roomNum becomes 0 and the link is rejected, though
    // param keeps the nickname.
    if (param.cmd == 1 && (param.roomNum == 0 || param.nickname.isEmpty())) return LaunchLinkResult::Rejected;
    if (param.cmd == 3 && (param.roomNum == 0 || param.account.isEmpty())) return LaunchLinkResult::Rejected;
    return LaunchLinkResult::Accepted;
}
