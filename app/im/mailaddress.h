// The one e-mail address check of the invitation windows and the mail
// services: name@domain.tld, the name of letters, digits and "._%+-", the
// domain of letters, digits, "." and "-", the last label 2 to 63 letters or
// an "xn--" label; at most 254 characters; any case; nothing around it.
//
// Thread: any.
#pragma once

#include <QString>

namespace invitemail {

bool isMailAddress(const QString& address);

}  // namespace invitemail
