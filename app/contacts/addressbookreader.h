// AddressBookReader: turns the address books of the outside contact services
// into friend-import entries. One entry is made per accepted e-mail address
// of a provider contact: empty addresses, repeats (the caller's seen set),
// addresses outside 1 to 128 characters and the signed-in user's own address
// (compared ignoring case, as typed addresses are) are left out. A contact
// without a name is named after each address's local part; runs of white
// space in a name become one blank.
//
// Thread: any; a seen set shared between threads is guarded by the caller's
// mutex, taken once per address.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <string>

#include "im/imsenddata.h"

class QMutex;

class AddressBookReader {
public:
    static constexpr int kMaxAddressLength = 128;

    // A Google-shaped contacts feed ("feed" / "entry").
    struct GoogleFeed {
        bool parsed = false;
        QString error;  // the parser's text when not parsed
        QList<Im::FriendImportInfo> contacts;
    };
    // One Outlook-shaped contacts page ("value", "@odata.deltaLink").
    struct OutlookPage {
        bool parsed = false;
        QString error;
        QList<Im::FriendImportInfo> contacts;
        int contactCount = 0;  // provider contacts on the page, with or without an address
        QString nextUrl;
    };

    // The reply body as text: one double quote at each end dropped, then
    // every CR LF and every LF removed.
    static QByteArray cleanBody(const std::string& content);

    // The local part before the first "@" when it is not the first
    // character, else the whole address.
    static QString nameFromAddress(const QString& address);

    // Appends one copy of `contact` per accepted address to `out`.
    static void appendEntries(const Im::FriendImportInfo& contact, const QStringList& addresses,
                              const QString& ownAccount, QSet<QString>* seen, QList<Im::FriendImportInfo>* out,
                              QMutex* mutex = nullptr);

    // The seen set is new for each feed.
    static GoogleFeed readGoogleFeed(const std::string& content, const QString& ownAccount);
    // `seen` lives for one import, across its pages.
    static OutlookPage readOutlookPage(const std::string& content, const QString& ownAccount, QSet<QString>* seen,
                                       QMutex* mutex = nullptr);
};
