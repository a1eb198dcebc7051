// The download's rules for addresses, file names and answers, as tables of
// known inputs and answers.
#include "upgrade/downloadrules.h"

#include <gtest/gtest.h>

namespace {

using downloadrules::BodyAction;
using downloadrules::ContentRange;
using downloadrules::decideBody;
using downloadrules::hostFromUrl;
using downloadrules::installerFileName;
using downloadrules::isDownloadable;
using downloadrules::isPlainHttp;
using downloadrules::isValidVersionNum;
using downloadrules::parseContentRange;
using downloadrules::secureAddress;

}  // namespace

// Checks the pure functions behind the download, without network or files. Addresses are first
// rewritten to https and then judged fetchable, versions become installer names, and a response's
// status, range and length decide whether its body is appended, replaces the file or is rejected.
// Most tests walk a table and trace each row, so a failure names its input.
TEST(DownloadAddress, SchemeOnlyBecomesHttpsAndHostDropsThePort) {
    struct Case {
        const char* address;
        const char* secure;
        const char* host;
    };
    // Only the leading scheme changes, whatever its case: "http" inside a path stays, as do the
    // port and the host's spelling. Other schemes and addresses without one pass through
    // unchanged, so a later check has to refuse them.
    const Case cases[] = {
        {"http://h:8/a/http", "https://h:8/a/http", "h"},
        {"HTTP://Host.example/x/http/y", "https://Host.example/x/http/y", "Host.example"},
        {"hTtP://h/", "https://h/", "h"},
        {"https://h/http.run", "https://h/http.run", "h"},
        {"ftp://h/f", "ftp://h/f", "h"},
        {"h.example", "h.example", "h.example"},
        {"https://h", "https://h", "h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(QString::fromLatin1(c.secure), secureAddress(QString::fromLatin1(c.address)));
        EXPECT_EQ(QString::fromLatin1(c.host), hostFromUrl(secureAddress(QString::fromLatin1(c.address))));
    }
}

TEST(DownloadAddress, OnlyHttpsWithAHostIsFetched) {
    EXPECT_TRUE(isDownloadable("https://127.0.0.1:9/a.run"));
    EXPECT_TRUE(isDownloadable("HTTPS://h/a"));
    EXPECT_FALSE(isDownloadable("http://h/a"));
    EXPECT_FALSE(isDownloadable("file:///etc/passwd"));
    EXPECT_FALSE(isDownloadable("ftp://h/a"));
    // The scheme is right but the host is empty, which is enough to refuse it.
    EXPECT_FALSE(isDownloadable("https:///a"));
    EXPECT_FALSE(isDownloadable(""));
    EXPECT_TRUE(isPlainHttp("HTTP://h/a"));
    EXPECT_FALSE(isPlainHttp("https://h/a"));
}

TEST(InstallerName, OnlyDottedDigitsUpTo32CharactersNameAFile) {
    struct Case {
        QString version;
        QString name;
    };
    // The 32 and 33 digit rows sit on either side of the length limit. Dots may only stand between
    // digits, so a leading, trailing or doubled dot fails, and so does trailing whitespace.
    const Case cases[] = {
        {"1.2", "Velmora_1.2.run"},
        {"7", "Velmora_7.run"},
        {"2.0.1.120", "Velmora_2.0.1.120.run"},
        {QString(32, '1'), "Velmora_" + QString(32, '1') + ".run"},
        {QString(33, '1'), ""},
        {"", ""},
        {"1..2", ""},
        {".1", ""},
        {"1.", ""},
        {"../../x", ""},
        {"1/2", ""},
        {"1.2\n", ""},
        {"1.2 ", ""},
        {"v1", ""},
        {"1;rm -rf ~", ""},
        {QString::fromUtf8("１.2"), ""},  // full-width digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        EXPECT_EQ(c.name, installerFileName(c.version));
        // An empty name and an invalid version must go together, so callers can rely on either
        // test.
        EXPECT_EQ(!c.name.isEmpty(), isValidVersionNum(c.version));
    }
}

TEST(ContentRange, KnownGoodAndBadValues) {
    ContentRange r;
    ASSERT_TRUE(parseContentRange("bytes 1000000-1999999/2000000", &r));
    // Both ends are inclusive: 1999999 - 1000000 + 1 gives 1000000 bytes, and the last position is
    // one less than the total.
    EXPECT_EQ(1000000, r.first);
    EXPECT_EQ(1999999, r.last);
    EXPECT_EQ(2000000, r.total);
    // In a total of 10 the last valid position is 9, so "0-10/10" fails. Unknown parts written as
    // "*" are refused too, as are signs, hex, trailing text and numbers too large for 64 bits.
    for (const char* bad :
         {"bytes 5-4/10", "bytes 0-10/10", "bytes 0-9/*", "bytes */10", "items 0-9/10", "bytes -1-9/10", "bytes 0-9/",
          "bytes 0x1-9/10", "bytes 0-9/10 x", "bytes 0-99999999999999999999/1", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseContentRange(bad, &r));
    }
}

TEST(AnswerBody, StatusAndRangeDecideWhatIsWritten) {
    // The offset is the length already on disk, a content length of -1 means that none was given,
    // and the total is the size of the complete file.
    struct Case {
        int status;
        qint64 offset;
        const char* contentRange;
        qint64 contentLength;
        BodyAction action;
        qint64 total;
    };
    // A 206 must start exactly at the offset, and its length, if given, must equal the range's:
    // 1000000 bytes here, so 5 is rejected. The range starting at 1000001 agrees with its own
    // length but would leave a gap of one byte. A 200 appends at offset 0 and restarts at a larger
    // one.
    const Case cases[] = {
        // A first request: the whole file.
        {200, 0, "", 2000000, BodyAction::Append, 2000000},
        // A resume honoured.
        {206, 1000000, "bytes 1000000-1999999/2000000", 1000000, BodyAction::Append, 2000000},
        {206, 1000000, "bytes 1000000-1999999/2000000", -1, BodyAction::Append, 2000000},
        // A resume answered with the whole file: it replaces what is there.
        {200, 1000000, "", 2000000, BodyAction::Restart, 2000000},
        // A range not at the file's end, or a length that disagrees.
        {206, 1000000, "bytes 0-1999999/2000000", 2000000, BodyAction::Reject, -1},
        {206, 1000000, "bytes 1000001-1999999/2000000", 999999, BodyAction::Reject, -1},
        {206, 1000000, "bytes 1000000-1999999/2000000", 5, BodyAction::Reject, -1},
        {206, 1000000, "", 1000000, BodyAction::Reject, -1},
        // Error pages and other statuses are never the installer.
        {404, 0, "", 120, BodyAction::Reject, -1},
        {500, 0, "", 120, BodyAction::Reject, -1},
        {416, 2000000, "bytes */2000000", 0, BodyAction::Reject, -1},
        {302, 0, "", 0, BodyAction::Reject, -1},
        // Without a length the end cannot be known.
        {200, 0, "", -1, BodyAction::Reject, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " at " + std::to_string(c.offset) + " " + c.contentRange);
        // Rejected answers must leave -1 here, so no size is taken from them.
        qint64 total = -1;
        EXPECT_EQ(c.action, decideBody(c.status, c.offset, c.contentRange, c.contentLength, &total));
        EXPECT_EQ(c.total, total);
    }
}
