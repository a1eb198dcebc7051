/*
 * Matches the whole address against one case-insensitive pattern, built on the first call and
 * reused, after a cheap length check.
 */
#include "im/mailaddress.h"

#include <QRegularExpression>

namespace invitemail {

bool isMailAddress(const QString& address) {
    static const QRegularExpression form(
        QStringLiteral("\\A[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.(?:[A-Z]{2,63}|XN--[A-Z0-9-]{1,59})\\z"),
        QRegularExpression::CaseInsensitiveOption);
    return address.size() <= 254 && form.match(address).hasMatch();
}

}  // namespace invitemail
