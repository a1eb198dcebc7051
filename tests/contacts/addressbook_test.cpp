// The address books of the contact services turned into friend-import
// entries (names, phones, companies, own and repeated addresses, the body's
// wrapping), the code flow's client read from a configured address, and
// the mail links of a contact's invitation.
#include <gtest/gtest.h>

#include <QMutex>
#include <QUrlQuery>

#include "contacts/addressbookreader.h"
#include "contacts/contactsdetailimpl.h"
#include "contacts/vloutlookcontactshttp.h"
#include "shell/vloauthcodeflow.h"

namespace {

// Written in lower case on purpose: the own address is matched exactly, so spellings with capitals
// count as someone else's.
const QString kOwn = QStringLiteral("me@demo.velmora.test");

// Keeps the list's order, so the comparisons below check the order of the entries as well as their
// content.
QStringList emails(const QList<Im::FriendImportInfo>& list) {
    QStringList out;
    for (const auto& e : list) out << e.email;
    return out;
}

QStringList names(const QList<Im::FriendImportInfo>& list) {
    QStringList out;
    for (const auto& e : list) out << e.displayName;
    return out;
}

}  // namespace

TEST(AddressBookEntries, OneEntryPerAcceptedAddress) {
    // 120 letters and the 9 characters of "@x.test12" make 129, one more than is accepted.
    // Dropping the first letter gives 128 with a local part of 119, which is the name expected for
    // it.
    const QString long129 = QString(120, QLatin1Char('a')) + QStringLiteral("@x.test12");
    ASSERT_EQ(long129.size(), 129);
    const QString long128 = long129.mid(1);
    struct Case {
        const char* name;
        QString displayName;
        QStringList addresses;
        QStringList wantEmails;
        QStringList wantNames;
    };
    // An entry without a name takes the text before the at sign. Where nothing stands before it,
    // or there is no at sign, the whole address serves, so no accepted entry is left without a
    // name.
    const QList<Case> cases = {
        {"nameless: each named by its local part",
         "",
         {"ann@x.test", "bo@y.test"},
         {"ann@x.test", "bo@y.test"},
         {"ann", "bo"}},
        {"named: the name for each",
         "Ann Lee",
         {"ann@x.test", "a2@x.test"},
         {"ann@x.test", "a2@x.test"},
         {"Ann Lee", "Ann Lee"}},
        {"at sign first: the whole address", "", {"@x.org"}, {"@x.org"}, {"@x.org"}},
        {"no at sign: the whole text", "", {"plain"}, {"plain"}, {"plain"}},
        {"runs of spaces become one", "a   b\t\tc", {"ann@x.test"}, {"ann@x.test"}, {"a b c"}},
        {"empty skipped", "", {"", "ann@x.test"}, {"ann@x.test"}, {"ann"}},
        {"129 characters skipped, 128 kept", "", {long129, long128}, {long128}, {long128.left(119)}},
        {"own address skipped only as written",
         "",
         {"ME@demo.velmora.test", "me@demo.velmora.test"},
         {"ME@demo.velmora.test"},
         {"ME"}},
        {"repeat once", "", {"ann@x.test", "ann@x.test"}, {"ann@x.test"}, {"ann"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The contact works as a template: each accepted address yields an entry with its name and
        // company.
        Im::FriendImportInfo contact;
        contact.displayName = c.displayName;
        contact.company = QStringLiteral("Co");
        QSet<QString> seen;
        QList<Im::FriendImportInfo> out;
        AddressBookReader::appendEntries(contact, c.addresses, kOwn, &seen, &out);
        EXPECT_EQ(emails(out), c.wantEmails);
        EXPECT_EQ(names(out), c.wantNames);
        // With no entries this loop would check nothing, but the comparison of addresses above has
        // already caught that.
        for (const auto& e : out) EXPECT_EQ(e.company, QStringLiteral("Co"));
    }
}

TEST(AddressBookEntries, BodyWrappingIsDropped) {
    struct Case {
        const char* name;
        std::string in;
        QByteArray out;
    };
    // Line breaks go wherever they stand, but quotes go only as a pair around the whole body. The
    // quotes around "a" therefore stay. In the lone quote the first and last character are the
    // same one, and the result is empty.
    const QList<Case> cases = {
        {"quoted at both ends, CR LF", "\"{\r\n\"a\": 1\r\n}\"", "{\"a\": 1}"},
        {"quoted at one end only", "\"{}", "\"{}"},
        {"lone quote", "\"", ""},
        {"plain LF", "{\n}", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddressBookReader::cleanBody(c.in), c.out);
    }
}

TEST(GoogleFeed, ReadsEntriesAsTheFeedShapesThem) {
    // The body comes wrapped in quotes with CR LF breaks, so it parses only once the wrapping is
    // dropped. Its last entry has a number for a title and an object where the address list
    // belongs: it yields no contact, and the others are still read.
    const std::string body =
        "\"{\r\n\"feed\": {\"entry\": [\r\n"
        " {\"title\": {\"$t\": \"Ann   Lee\"},"
        "  \"gd$organization\": [{\"gd$orgTitle\": {\"$t\": \"none\"}},"
        "                        {\"gd$orgName\": {\"$t\": \"Acme\"}, \"gd$orgTitle\": {\"$t\": \"Chief\"}},"
        "                        {\"gd$orgName\": {\"$t\": \"Later\"}}],"
        "  \"gd$phoneNumber\": [{\"rel\": \"http://x#mobile\", \"$t\": \"111\"},"
        "                       {\"rel\": \"http://x#work\", \"$t\": \"222\"},"
        "                       {\"rel\": \"http://x#home\", \"$t\": \"333\"}],"
        "  \"gd$email\": [{\"address\": \"ann@x.test\"}, {\"address\": \"me@demo.velmora.test\"}]},\r\n"
        " {\"gd$email\": [{\"address\": \"kim@y.test\"}, {\"address\": \"ann@x.test\"},"
        "                 {\"address\": \"Me@Demo.Velmora.Test\"}]},\r\n"
        " {\"title\": 5, \"gd$email\": {\"address\": \"notalist@z.test\"}}\r\n"
        "]}}\"";
    const AddressBookReader::GoogleFeed feed = AddressBookReader::readGoogleFeed(body, kOwn);
    ASSERT_TRUE(feed.parsed) << feed.error.toStdString();
    ASSERT_EQ(emails(feed.contacts), QStringList({"ann@x.test", "kim@y.test", "Me@Demo.Velmora.Test"}));
    const Im::FriendImportInfo& ann = feed.contacts[0];
    EXPECT_EQ(ann.displayName, QStringLiteral("Ann Lee"));
    // The first organization with a name supplies both company and title. The one before it has
    // only the title "none" and is passed over whole, and "Later" comes too late.
    EXPECT_EQ(ann.company, QStringLiteral("Acme"));
    EXPECT_EQ(ann.jobTitle, QStringLiteral("Chief"));
    EXPECT_EQ(ann.mobilePhone, QStringLiteral("111"));
    EXPECT_EQ(ann.workPhone, QStringLiteral("222"));
    // The feed does hold a home number, 333, but the reader leaves that field empty.
    EXPECT_TRUE(ann.homePhone.isEmpty());
    // The second entry has no title, so its name falls back to the local part of its address.
    EXPECT_EQ(feed.contacts[1].displayName, QStringLiteral("kim"));
}

// A body that is not JSON is told apart from an empty address book by the parsed flag and an error
// text, since both give no contacts.
TEST(GoogleFeed, NotJsonGivesNothing) {
    const AddressBookReader::GoogleFeed feed = AddressBookReader::readGoogleFeed("<html>no</html>", kOwn);
    EXPECT_FALSE(feed.parsed);
    EXPECT_FALSE(feed.error.isEmpty());
    EXPECT_TRUE(feed.contacts.isEmpty());
}

TEST(OutlookPage, ReadsContactsAndTheDeltaLink) {
    const std::string page1 =
        "{\"value\": ["
        " {\"DisplayName\": \"Ann\", \"Birthday\": \"1990-01-02\", \"CompanyName\": \"Acme\", \"JobTitle\": \"Chief\","
        "  \"MobilePhone1\": \"111\", \"BusinessPhones\": [\"b1\", \"b2\", \"b3\"], \"HomePhones\": [\"h1\", \"h2\"],"
        "  \"EmailAddresses\": [{\"Address\": \"ann@x.test\"}, {\"Address\": \"ann2@x.test\"}]},"
        " {\"DisplayName\": \"\", \"EmailAddresses\": [{\"Address\": \"me@demo.velmora.test\"}]},"
        " {\"DisplayName\": \"Kim\", \"EmailAddresses\": []}"
        "], \"@odata.deltaLink\": \"https://outlook.test/api/contacts?delta=2\"}";
    const std::string page2 =
        "{\"value\": [{\"EmailAddresses\": [{\"Address\": \"ann@x.test\"}, {\"Address\": \"zed@x.test\"}]}]}";
    // The caller owns the set and its mutex and passes both to each page, so an address taken from
    // one page is known on the next.
    QSet<QString> seen;
    QMutex mutex;
    const auto first = AddressBookReader::readOutlookPage(page1, kOwn, &seen, &mutex);
    ASSERT_TRUE(first.parsed);
    // Counts the contacts on the page, not the entries made from them: the second has only the own
    // address and the third has none, yet both count.
    EXPECT_EQ(first.contactCount, 3);
    EXPECT_EQ(first.nextUrl, QStringLiteral("https://outlook.test/api/contacts?delta=2"));
    ASSERT_EQ(emails(first.contacts), QStringList({"ann@x.test", "ann2@x.test"}));
    const Im::FriendImportInfo& ann = first.contacts[0];
    // With several numbers of one kind the last one wins: "b3" of three business phones and "h2"
    // of two home phones.
    EXPECT_EQ(ann.workPhone, QStringLiteral("b3"));
    EXPECT_EQ(ann.homePhone, QStringLiteral("h2"));
    EXPECT_EQ(ann.birthday, QStringLiteral("1990-01-02"));
    EXPECT_EQ(ann.company, QStringLiteral("Acme"));
    EXPECT_EQ(ann.jobTitle, QStringLiteral("Chief"));
    EXPECT_EQ(ann.mobilePhone, QStringLiteral("111"));
    // The seen set lives for the import: the second page repeats nothing.
    const auto second = AddressBookReader::readOutlookPage(page2, kOwn, &seen, &mutex);
    EXPECT_EQ(emails(second.contacts), QStringList({"zed@x.test"}));
    // The page's single contact counts once, although one of its two addresses was dropped as
    // already seen.
    EXPECT_EQ(second.contactCount, 1);
    // A page without a link gives an empty address, which tells the caller that there is nothing
    // further to fetch.
    EXPECT_TRUE(second.nextUrl.isEmpty());
}

TEST(OutlookPage, DeltaLinksStayWithTheService) {
    const QUrl first(QStringLiteral("https://outlook.test/api/v2.0/me/contacts"));
    const QUrl loopback(QStringLiteral("http://127.0.0.1:4567/outlook/contacts"));
    struct Case {
        const char* name;
        QUrl first;
        const char* next;
        bool follow;
    };
    // A link is followed only when scheme, host and port equal those of the first request. A
    // missing port counts as the scheme's default, so https with 443 written out still matches.
    // Plain http passes for the loopback address because the first request used it too.
    const QList<Case> cases = {
        {"same origin, other path", first, "https://outlook.test/api/v2.0/me/contacts?delta=1", true},
        {"default port written out", first, "https://outlook.test:443/x", true},
        {"other host", first, "https://evil.test/api/v2.0/me/contacts", false},
        {"other port", first, "https://outlook.test:8443/x", false},
        {"plain http to the same host", first, "http://outlook.test/x", false},
        {"user information", first, "https://u:p@outlook.test/x", false},
        {"loopback, same port", loopback, "http://127.0.0.1:4567/outlook/contacts?page=2", true},
        {"loopback, other port", loopback, "http://127.0.0.1:4568/outlook/contacts?page=2", false},
        {"not a URL", first, "::", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The candidate goes first and the address of the first request second. Swapped, the user
        // information case would test the wrong URL.
        EXPECT_EQ(VlOutlookContactsHttp::mayFollow(QUrl(QString::fromLatin1(c.next)), c.first), c.follow);
    }
}

TEST(ContactsCodeFlow, ClientComesFromTheConfiguredAddress) {
    // The parameters the flow sets itself, such as the response type and the redirect address, are
    // taken out of the configured query. What is left over, here "access_type=online", is kept to
    // be sent along.
    const auto client = VLOAuthCodeFlow::clientFromAuthorizationUrl(
        QStringLiteral("https://accounts.test/o/auth?client_id=velmora-c&scope=contacts%20read&response_type=token"
                       "&redirect_uri=velmora_receive_result_url&access_type=online"),
        QStringLiteral(" https://127.0.0.1/done "), QStringLiteral("https://accounts.test/token"));
    EXPECT_EQ(client.clientId, QStringLiteral("velmora-c"));
    // The scope is held decoded, with a real space for "%20", so that building the request can
    // encode it once.
    EXPECT_EQ(client.scope, QStringLiteral("contacts read"));
    EXPECT_EQ(client.authUrl, QUrl(QStringLiteral("https://accounts.test/o/auth")));
    EXPECT_EQ(client.extraQuery, QStringList({"access_type=online"}));
    // The blanks around the configured redirect address are trimmed. Left in, they would keep it
    // from matching the address the service sends the browser back to.
    EXPECT_EQ(client.redirectUri, QStringLiteral("https://127.0.0.1/done"));

    VLOAuthCodeFlow flow;
    flow.setClient(client);
    ASSERT_TRUE(flow.usable());
    // begin makes the state for one attempt, so it must run before the authorization address is
    // built.
    flow.begin();
    const QUrlQuery q(flow.authorizationUrl());
    EXPECT_EQ(q.queryItemValue("response_type"), QStringLiteral("code"));
    EXPECT_EQ(q.queryItemValue("client_id"), QStringLiteral("velmora-c"));
    // Full decoding is asked for because the default form may leave some escapes in place, and the
    // comparison is with the plain address.
    EXPECT_EQ(q.queryItemValue("redirect_uri", QUrl::FullyDecoded), QStringLiteral("https://127.0.0.1/done"));
    EXPECT_EQ(q.queryItemValue("state"), flow.state());
    EXPECT_EQ(q.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    // The configured "response_type=token" must not travel next to the flow's own "code", or the
    // request would carry two contradicting values.
    EXPECT_EQ(q.allQueryItemValues("response_type").size(), 1);
    // A fresh attempt has a fresh state: an answer to the last one is refused.
    const QString old = flow.state();
    flow.begin();
    EXPECT_NE(flow.state(), old);
    EXPECT_EQ(flow.readRedirect(QUrl("https://127.0.0.1/done?code=c&state=" + old)).kind,
              VLOAuthCodeFlow::RedirectKind::StateMismatch);
    EXPECT_EQ(flow.readRedirect(QUrl("https://127.0.0.1/done?code=c&state=" + flow.state())).kind,
              VLOAuthCodeFlow::RedirectKind::Code);
}

TEST(ContactsCodeFlow, UnusableEntries) {
    struct Case {
        const char* name;
        const char* oauth;
        const char* redirect;
        const char* token;
    };
    // Each entry spoils one thing and keeps the rest valid, so a failure points to a single rule:
    // a client id, https for authorization, and https for the token endpoint.
    const QList<Case> cases = {
        {"no client", "https://a.test/auth?scope=x", "https://a.test/done", "https://a.test/token"},
        {"plain http authorisation", "http://a.test/auth?client_id=c", "https://a.test/done", "https://a.test/token"},
        {"plain http token endpoint", "https://a.test/auth?client_id=c", "https://a.test/done", "http://a.test/t"},
        {"placeholder as token endpoint", "https://a.test/auth?client_id=c", "https://a.test/done",
         "velmora_access_code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLOAuthCodeFlow flow;
        flow.setClient(VLOAuthCodeFlow::clientFromAuthorizationUrl(c.oauth, c.redirect, c.token));
        EXPECT_FALSE(flow.usable());
    }
    EXPECT_EQ(VLOAuthCodeFlow::readAccessToken(200, R"({"access_token":"t1"})"), QStringLiteral("t1"));
    // A token in the body counts only with a success status, and the next line shows that bare
    // text is not taken for a token.
    EXPECT_TRUE(VLOAuthCodeFlow::readAccessToken(401, R"({"access_token":"t1"})").isEmpty());
    EXPECT_TRUE(VLOAuthCodeFlow::readAccessToken(200, "t1").isEmpty());
}

TEST(ContactInvitationMail, LinksCarryTheRecipientAndLineBreaks) {
    // The two characters backslash and "n" must arrive as a real line break, CR LF, which is the
    // form mail links use.
    const QString text = QStringLiteral("100% sure\\nsee you");  // a backslash and "n" as the service sends
    const QString subject = QStringLiteral("Bob invites you & more");
    const QUrl mail = ContactsDetailImpl::defaultMailUrl(QStringLiteral("ann@x.test"), subject, text);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("ann@x.test"));
    const QString encoded = QString::fromLatin1(mail.toEncoded());
    // The text's own "%" must be escaped, or a mail program would read it together with the
    // characters after it as an escape.
    EXPECT_TRUE(encoded.contains(QLatin1String("100%25"))) << encoded.toStdString();
    EXPECT_TRUE(encoded.contains(QLatin1String("%0D%0A"))) << encoded.toStdString();
    // A "%" of the text never joins a line break's escape.
    EXPECT_FALSE(encoded.contains(QLatin1String("%250D"))) << encoded.toStdString();
    const QUrlQuery q(mail);
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("100% sure\r\nsee you"));
    // An unescaped "&" in the subject would end the field there, and " more" would become a
    // separate one.
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), subject);
    // Not an address: no recipient, never a second field.
    EXPECT_TRUE(
        ContactsDetailImpl::defaultMailUrl(QStringLiteral("a@x.test?cc=b@y.test"), subject, text).path().isEmpty());

    // The web link gets the same texts and must give the same decoded body, but here the recipient
    // is a query field and not the path.
    const QUrl web = ContactsDetailImpl::gmailUrl(QStringLiteral("ann@x.test"), subject, text);
    EXPECT_EQ(web.scheme(), QStringLiteral("https"));
    EXPECT_EQ(web.path(), QStringLiteral("/mail/u/0/"));
    const QUrlQuery w(web);
    EXPECT_EQ(w.queryItemValue("to", QUrl::FullyDecoded), QStringLiteral("ann@x.test"));
    EXPECT_EQ(w.queryItemValue("view"), QStringLiteral("cm"));
    EXPECT_EQ(w.queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("100% sure\r\nsee you"));
}
