// The camera resolution texts: accepted and malformed forms, the device's
// list, and the device request falling back to the default.
#include "meeting/resolutiontext.h"

#include <gtest/gtest.h>

// Sides run from 1 to 16384, so 16385 and 0 are refused; outer spaces are accepted, but inner
// spaces, signs and full-width digits are not.
TEST(ResolutionText, StarAndCommaForms) {
    struct Case {
        const char* text;
        int w, h;  // 0: malformed
    } cases[] = {
        {"1280*720", 1280, 720},
        {" 1920*1080 ", 1920, 1080},
        {"1*1", 1, 1},
        {"16384*16384", 16384, 16384},
        {"16385*720", 0, 0},
        {"0*720", 0, 0},
        {"1280*", 0, 0},
        {"*720", 0, 0},
        {"1280*720*2", 0, 0},
        {"1280 * 720", 0, 0},
        {"-1*720", 0, 0},
        {"+1*720", 0, 0},
        {"99999999999*1", 0, 0},
        {"1280x720", 0, 0},
        {"", 0, 0},
        {"１２*3", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString star = QString::fromUtf8(c.text);
        const auto s = ResolutionText::parseStar(star);
        EXPECT_EQ(s.has_value(), c.w != 0);
        if (s) {
            EXPECT_EQ(*s, QSize(c.w, c.h));
        }
        // Every star is swapped, so "1280*720*2" becomes "1280,720,2" and must fail here too;
        // comparing the optionals also covers the empty results.
        QString comma = star;
        comma.replace(QLatin1Char('*'), QLatin1Char(','));
        EXPECT_EQ(ResolutionText::parseComma(comma), s);
        // The request is rebuilt from the parsed numbers: " 1920*1080 " gives "1920,1080" without
        // its spaces.
        EXPECT_EQ(ResolutionText::deviceRequest(star),
                  c.w ? QStringLiteral("%1,%2").arg(c.w).arg(c.h) : QStringLiteral("1280,720"));
    }
}

TEST(ResolutionText, DeviceList) {
    // The closing semicolon adds no third entry.
    EXPECT_EQ(ResolutionText::parseList(QStringLiteral("1280,720;1920,1080;")),
              (QVector<QSize>{QSize(1280, 720), QSize(1920, 1080)}));
    // One malformed entry empties the whole list, even after a good 1280,720.
    EXPECT_TRUE(ResolutionText::parseList(QStringLiteral("1280,720;1920*1080")).isEmpty());
    EXPECT_TRUE(ResolutionText::parseList(QString()).isEmpty());
}
