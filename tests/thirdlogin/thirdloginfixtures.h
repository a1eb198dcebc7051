// Shared by the external sign-in tests: a capture of the log, and the
// provider entries that point at the local OAuth provider.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string>

#include "config/configrecords.h"
#include "support/qtmessagecapture.h"

namespace thirdlogintest {

using LogCapture = testsupport::QtMessageCapture;

inline OldThirdLoginConfig ProviderConfig(const std::string& base, int type, const std::string& redirect) {
    OldThirdLoginConfig c;
    auto u = [](const std::string& s) { return QString::fromStdString(s).toStdU16String(); };
    if (type == 0) {
        c.ThirdName = u"Google";
        c.ClientID = u"velmora-demo-google";
        c.Scope = u"email profile";
        c.OAuthUrl = u(base + "/google/auth");
        c.TokenUrl = u(base + "/google/token");
        c.ResultUrl = u(base + "/google/userinfo/v2/me");
    } else {
        c.ThirdName = u"Facebook";
        c.ClientID = u"velmora-demo-facebook";
        c.Scope = u"email,public_profile";
        c.OAuthUrl = u(base + "/facebook/auth");
        c.TokenUrl = u(base + "/facebook/token");
        c.ResultUrl = u(base + "/facebook/me?fields=id,name,email,first_name,last_name,locale");
    }
    c.RedirectUrl = u(redirect);
    return c;
}

}  // namespace thirdlogintest
