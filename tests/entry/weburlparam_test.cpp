// Launch-link decoding: known links and decoded texts.
#include "entry/weburlparam.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>

#include "launchlink.h"

namespace {

// Written out instead of built with linkOf(), so a mistake shared by linkOf() and the parser would
// still show up here.
const QString kJoinAnn = QStringLiteral("velmora://Y21kPTE7cm9vbU51bT0xMjM0NTY7bmlja25hbWU9QW5u");

TEST(LaunchLinkParse, JoinVectorsInEveryAcceptedForm) {
    // The bare link, then with a trailing slash, in quotes, and with both. The record is new in
    // each round, so no value can carry over from the form before.
    for (const QString& link : {kJoinAnn, kJoinAnn + "/", "\"" + kJoinAnn + "\"", "\"" + kJoinAnn + "/\""}) {
        WebUrlParam p;
        ASSERT_EQ(LaunchLinkResult::Accepted, parseLaunchLink(link, QString(), p)) << link.toStdString();
        EXPECT_EQ(1, p.cmd);
        EXPECT_EQ(123456, p.roomNum);
        EXPECT_EQ(QStringLiteral("Ann"), p.nickname);
        EXPECT_TRUE(p.account.isEmpty());
    }
}

TEST(LaunchLinkParse, PercentEncodedUtf8Nickname) {
    WebUrlParam p;
    ASSERT_EQ(LaunchLinkResult::Accepted,
              parseLaunchLink(QStringLiteral("velmora://Y21kPTE7cm9vbU51bT0xMjM0NTY7bmlja25hbWU9QiVDMyVCQ3Jv"),
                              QString(), p));
    // U+00FC is two bytes in UTF-8, C3 BC, so the escapes must be joined as bytes before they are
    // read as text.
    EXPECT_EQ(QStringLiteral("B\u00fcro"), p.nickname);
}

TEST(LaunchLinkParse, WebAddressFormOffWindows) {
    WebUrlParam p;
    const QString link = QStringLiteral("https://meet.example/Y21kPTE7cm9vbU51bT0xMjM0NTY7bmlja25hbWU9QW5u/");
    // The second argument names the web address that may stand in place of the velmora scheme.
    ASSERT_EQ(LaunchLinkResult::Accepted, parseLaunchLink(link, QStringLiteral("meet.example"), p));
    EXPECT_EQ(123456, p.roomNum);
}

TEST(LaunchLinkParse, NoMarkerLeavesTheRecordUntouched) {
    WebUrlParam p;
    // Filled in beforehand to show that a link without a marker returns before the record is
    // touched.
    p.nickname = QStringLiteral("kept");
    EXPECT_EQ(LaunchLinkResult::NoMarker,
              parseLaunchLink(QStringLiteral("Y21kPTE7cm9vbU51bT0xMjM0NTY7bmlja25hbWU9QW5u"), QString(), p));
    EXPECT_EQ(QStringLiteral("kept"), p.nickname);
}

TEST(LaunchLinkParse, DecodedTextTable) {
    struct Case {
        const char* decoded;
        LaunchLinkResult result;
        int cmd;
        int roomNum;
        const char* nickname;
    };
    // A rejected link still fills the record: "cmd=1;roomNum=5" is refused for its missing
    // nickname, yet leaves cmd 1 and roomNum 5. Numbers that cannot be read become 0, be it the
    // letter x or 99999999999, which does not fit an int. Quotes are stripped before the nickname
    // is tested, so a lone quote counts as empty.
    const Case cases[] = {
        {"cmd=1;roomNum=0;nickname=Ann", LaunchLinkResult::Rejected, 1, 0, "Ann"},
        {"cmd=1;roomNum=5", LaunchLinkResult::Rejected, 1, 5, ""},
        {"cmd=1;roomNum=5;nickname=", LaunchLinkResult::Rejected, 1, 5, ""},
        {"cmd=3;roomNum=5", LaunchLinkResult::Rejected, 3, 5, ""},
        {"cmd=2", LaunchLinkResult::Accepted, 2, 0, ""},
        {"roomNum=5", LaunchLinkResult::Accepted, 0, 5, ""},
        {"cmd=x;roomNum=99999999999", LaunchLinkResult::Accepted, 0, 0, ""},
        {"cmd=1;roomNum=7;nickname=\"Ann\"", LaunchLinkResult::Accepted, 1, 7, "Ann"},
        {"cmd=1;roomNum=7;nickname=\"", LaunchLinkResult::Rejected, 1, 7, ""},
        // A key inside a value is not a key; the first pair of a key wins.
        {"nickname=xcmd=4;cmd=1;roomNum=7", LaunchLinkResult::Accepted, 1, 7, "xcmd=4"},
        {"cmd=1;cmd=4;roomNum=7;nickname=A;nickname=B", LaunchLinkResult::Accepted, 1, 7, "A"},
    };
    for (const Case& c : cases) {
        WebUrlParam p;
        EXPECT_EQ(c.result, parseLaunchLink(linkOf(QString::fromUtf8(c.decoded)), QString(), p)) << c.decoded;
        EXPECT_EQ(c.cmd, p.cmd) << c.decoded;
        EXPECT_EQ(c.roomNum, p.roomNum) << c.decoded;
        EXPECT_EQ(QString::fromUtf8(c.nickname), p.nickname) << c.decoded;
    }
}

TEST(LaunchLinkParse, InviteListKeepsEmptyItems) {
    WebUrlParam p;
    parseLaunchLink(linkOf(QStringLiteral("cmd=2;inviteEmail=a@x,,b@y")), QString(), p);
    // Two commas in a row give an empty item, so the list has three entries and positions match
    // the link.
    EXPECT_EQ((QStringList{"a@x", "", "b@y"}), p.inviteEmailList);
}

TEST(LaunchLinkParse, DescribeHidesPasswords) {
    WebUrlParam p;
    parseLaunchLink(linkOf(QStringLiteral("cmd=3;roomNum=5;account=a@x;accountPwd=s3cret;roomPwd=r00m")), QString(), p);
    // Checked first, because a parser that lost the password would pass the tests on describe()
    // without hiding anything.
    EXPECT_EQ(QStringLiteral("s3cret"), p.accountPwd);
    const QString line = p.describe();
    EXPECT_FALSE(line.contains("s3cret"));
    EXPECT_FALSE(line.contains("r00m"));
    EXPECT_TRUE(line.contains("a@x"));
}

}  // namespace
