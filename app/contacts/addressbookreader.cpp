/*
 * Parses the JSON replies of two contact services into friend-import entries. Both readers clean
 * and parse the body through parseObject, fill one template from a provider contact and hand it
 * with its addresses to appendEntries, which filters them and adds one copy per accepted address.
 * The seen set drops repeats: the feed reader makes its own, while the page reader uses the
 * caller's, so repeats are also caught across pages. Fields that are missing or of another type
 * read as empty, and a body that does not parse returns with parsed false and the parser's text.
 */
#include "contacts/addressbookreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// A number, a null or an absent field gives an empty string; nothing is converted to text.
QString stringOf(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

// object[key]["$t"] as text.
QString textOf(const QJsonObject& object, const char* key) {
    // toObject() on an absent or differently typed value yields an empty object, so the chain
    // needs no checks of its own.
    return stringOf(object.value(QLatin1String(key)).toObject().value(QLatin1String("$t")));
}

// Elements that are not strings are skipped: ["1", null, "2", 5] gives "2". A value that is not an
// array gives an empty string.
QString lastString(const QJsonValue& v) {
    QString last;
    for (const QJsonValue& e : v.toArray())
        if (e.isString()) last = e.toString();
    return last;
}

// Runs of two or more white-space characters shrink to one blank and nothing is trimmed: two
// leading blanks become one, and a single tab stays a tab.
QString joinedName(const QString& name) {
    static const QRegularExpression runs(QStringLiteral("\\s{2,}"));
    QString out = name;
    if (out.contains(runs)) out.replace(runs, QStringLiteral(" "));
    return out;
}

// Success means valid JSON, not the expected shape: a top-level array leaves root empty and still
// returns true, which the readers report as parsed with no contacts.
bool parseObject(const std::string& content, QJsonObject* root, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(AddressBookReader::cleanBody(content), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return false;
    }
    *root = doc.object();
    return true;
}

}  // namespace

QByteArray AddressBookReader::cleanBody(const std::string& content) {
    QByteArray text = QByteArray::fromStdString(content);
    // A lone quote both starts and ends the text, so the size test sends it to the branch below.
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    else if (text == "\"")
        text.clear();
    // CR LF goes first; removing LF first would leave the CR behind. Escaped breaks inside JSON
    // strings are a backslash and a letter, so they stay.
    text.replace("\r\n", "");
    text.replace("\n", "");
    return text;
}

QString AddressBookReader::nameFromAddress(const QString& address) {
    const int at = address.indexOf(QLatin1Char('@'));
    return at >= 1 ? address.left(at) : address;
}

// Needs non-null seen and out; a null mutex means no locking. The lock covers the seen set and not
// out, so threads sharing seen must each bring their own list, as readOutlookPage does with its
// page.
void AddressBookReader::appendEntries(const Im::FriendImportInfo& contact, const QStringList& addresses,
                                      const QString& ownAccount, QSet<QString>* seen, QList<Im::FriendImportInfo>* out,
                                      QMutex* mutex) {
    const bool nameless = contact.displayName.isEmpty();
    for (const QString& address : addresses) {
        if (address.isEmpty()) continue;
        if (address.size() > kMaxAddressLength) continue;
        // The own address as the account holds it; another letter case is
        // the service's to judge.
        if (!ownAccount.isEmpty() && address == ownAccount) continue;
        Im::FriendImportInfo entry = contact;
        entry.email = address;
        entry.displayName = joinedName(nameless ? nameFromAddress(address) : contact.displayName);
        if (mutex != nullptr) mutex->lock();
        // Test and insert stay under one lock; apart, two threads could both find the same address
        // new and import it twice.
        const bool fresh = !seen->contains(address);
        if (fresh) seen->insert(address);
        if (mutex != nullptr) mutex->unlock();
        if (fresh) out->append(entry);
    }
}

AddressBookReader::GoogleFeed AddressBookReader::readGoogleFeed(const std::string& content, const QString& ownAccount) {
    GoogleFeed feed;
    QJsonObject root;
    if (!parseObject(content, &root, &feed.error)) return feed;
    feed.parsed = true;
    QSet<QString> seen;
    const QJsonArray entries = root.value(QLatin1String("feed")).toObject().value(QLatin1String("entry")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject e = value.toObject();
        Im::FriendImportInfo contact;
        contact.displayName = textOf(e, "title");
        // Each organization overwrites the one before until one has a name. With a title alone
        // first and a named one second, the second supplies both fields; if none has a name, the
        // last one's title remains.
        for (const QJsonValue& org : e.value(QLatin1String("gd$organization")).toArray()) {
            const QJsonObject o = org.toObject();
            contact.company = textOf(o, "gd$orgName");
            contact.jobTitle = textOf(o, "gd$orgTitle");
            if (!contact.company.isEmpty()) break;
        }
        for (const QJsonValue& phone : e.value(QLatin1String("gd$phoneNumber")).toArray()) {
            const QJsonObject p = phone.toObject();
            const QString rel = stringOf(p.value(QLatin1String("rel")));
            // "mobile" is tested before "work", so a rel holding both words counts as mobile.
            // Among several numbers of one kind the last wins.
            if (rel.contains(QLatin1String("mobile")))
                contact.mobilePhone = stringOf(p.value(QLatin1String("$t")));
            else if (rel.contains(QLatin1String("work")))
                contact.workPhone = stringOf(p.value(QLatin1String("$t")));
        }
        QStringList addresses;
        for (const QJsonValue& mail : e.value(QLatin1String("gd$email")).toArray())
            addresses << stringOf(mail.toObject().value(QLatin1String("address")));
        appendEntries(contact, addresses, ownAccount, &seen, &feed.contacts);
    }
    return feed;
}

AddressBookReader::OutlookPage AddressBookReader::readOutlookPage(const std::string& content, const QString& ownAccount,
                                                                  QSet<QString>* seen, QMutex* mutex) {
    OutlookPage page;
    QJsonObject root;
    if (!parseObject(content, &root, &page.error)) return page;
    page.parsed = true;
    for (const QJsonValue& value : root.value(QLatin1String("value")).toArray()) {
        const QJsonObject c = value.toObject();
        // Counted before any filtering, so the count can exceed the number of contacts returned,
        // or fall below it when a contact has several addresses.
        ++page.contactCount;
        Im::FriendImportInfo contact;
        contact.displayName = stringOf(c.value(QLatin1String("DisplayName")));
        contact.birthday = stringOf(c.value(QLatin1String("Birthday")));
        contact.company = stringOf(c.value(QLatin1String("CompanyName")));
        contact.jobTitle = stringOf(c.value(QLatin1String("JobTitle")));
        contact.mobilePhone = stringOf(c.value(QLatin1String("MobilePhone1")));
        contact.workPhone = lastString(c.value(QLatin1String("BusinessPhones")));
        contact.homePhone = lastString(c.value(QLatin1String("HomePhones")));
        QStringList addresses;
        for (const QJsonValue& mail : c.value(QLatin1String("EmailAddresses")).toArray())
            addresses << stringOf(mail.toObject().value(QLatin1String("Address")));
        appendEntries(contact, addresses, ownAccount, seen, &page.contacts, mutex);
    }
    page.nextUrl = stringOf(root.value(QLatin1String("@odata.deltaLink")));
    return page;
}
