// WebUrlParam: the decoded parameters of one launch link, and the decoder.
//
// Thread: any (plain values and a pure function).
#pragma once

#include <QString>
#include <QStringList>

struct WebUrlParam {
    int cmd = -1;
    QString account;
    QString accountPwd;
    int roomNum = 0;
    QString nickname;
    QString roomPwd;
    QString email;
    QString inviteEmail;
    QStringList inviteEmailList;

    void reset() { *this = WebUrlParam(); }
    // The fields for a log line; both passwords hidden.
    QString describe() const;
};

// Result of decoding a launch link.
enum class LaunchLinkResult {
    Accepted,
    NoMarker,  // the record is left untouched
    Rejected,  // the record holds what was decoded
};

// Decodes `link`: an optional enclosing pair of double quotes, any scheme
// text, "://", optionally `webAddress` + "/", then the Base64 of the
// percent-encoded UTF-8 text "key=value;key=value...". Keys are matched at the
// start of a pair only and the first pair of a key wins. A join without a
// meeting number or nickname, and a start by number without number or
// account, are rejected.
LaunchLinkResult parseLaunchLink(const QString& link, const QString& webAddress, WebUrlParam& param);

// The decoded "key=value;..." text of a link's payload, or a null string when
// the link has no "://".
QString decodeLaunchLinkPayload(const QString& link, const QString& webAddress);
