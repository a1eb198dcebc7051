// The invitation mail made from a meeting's mail template: the invitation
// subject and the template text as the body, with its "\n" sequences as line
// breaks, as the address that opens the mail program or the web mail's
// compose page. The invitation windows with and without an account both
// send it.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QUrl>

class InvitationMail {
public:
    static QUrl url(bool webMail, const QString& templateText);
};
