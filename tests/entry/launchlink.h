// Launch links as the web page writes them, and a handler host whose user is
// signed in and not in a meeting, so that a link's command runs at once.
#pragma once

#include <QString>
#include <QUrl>

#include "entry/weburlmeethost.h"

// A link carrying `decoded` as its payload, percent-encoded and in Base64.
inline QString linkOf(const QString& decoded) {
    return QStringLiteral("velmora://") + QString::fromLatin1(QUrl::toPercentEncoding(decoded, "=;,\"@").toBase64());
}

// A launch-link host not in a meeting, whose user is signed in or not.
class LinkHost : public WebUrlMeetHost {
public:
    explicit LinkHost(bool signedIn) : m_signedIn(signedIn) {}
    bool isLogin() override { return m_signedIn; }
    bool isInMeeting() override { return false; }
    QString signedInAccount() override { return QString(); }
    void cancelStartupShow() override {}
    void signInOnce(const QString&, const QString&) override {}
    void logoutKeepAutoLogin() override {}
    void closeMeetingWindow() override {}
    void setCurrentRoomByNumber(int) override {}
    void showMyDevices() override {}
    QString webAddress() override { return QString(); }

private:
    bool m_signedIn;
};

class SignedInLinkHost : public LinkHost {
public:
    SignedInLinkHost() : LinkHost(true) {}
};
