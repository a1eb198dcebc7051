// Attendee rows: names with their role suffix and elision, the avatar's
// initial, the request, camera and microphone icons, and where the host's
// press puts the menu.
#include "attendees/presentcell.h"

#include <QFontMetrics>
#include <QLabel>

#include "attendeefixture.h"
#include "attendees/attendeenames.h"
#include "attendees/attendeeservices.h"
#include "widgets/vllabel.h"

namespace {

using PresentCellTest = AttendeeTest;

// Leading spaces are skipped and an ASCII letter becomes a capital, while an accented letter, a
// Chinese character or a digit is kept as it is. An empty or blank name gives an empty initial.
TEST(AttendeeNamesTest, InitialTable) {
    struct Case {
        const char16_t* name;
        const char16_t* initial;
    };
    const Case cases[] = {
        {u"alice", u"A"}, {u"Bob", u"B"}, {u"  carol", u"C"}, {u"\u00e9mile", u"\u00e9"}, {u"\u5f20\u4e09", u"\u5f20"},
        {u"", u""},       {u"   ", u""},  {u"7up", u"7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf16(c.initial), AttendeeNames::initial(QString::fromUtf16(c.name)))
            << QString::fromUtf16(c.name).toStdString();
}

// Widths are measured with the row font; each case's expectation is derived
// from the rule with the same metrics.
TEST(AttendeeNamesTest, RowElisionAt135) {
    const QFont font = AttendeeNames::rowFont();
    const QFontMetrics fm(font);
    const QString suffix = QStringLiteral("(我,主席)");
    struct Case {
        QString name;
        QString suffix;
    };
    // The one-letter name has a length minus one of 0, so nothing of it is left before the dots,
    // and with k at 0 neither of the width checks at the end applies.
    const Case cases[] = {{QStringLiteral("Ann"), suffix},
                          {QStringLiteral("Bartholomew Featherstonehaugh-Smythe"), suffix},
                          {QStringLiteral("Bartholomew Featherstonehaugh-Smythe"), QString()},
                          {QString(120, QLatin1Char('W')), QStringLiteral("(主讲)")},
                          {QStringLiteral("W"), QString(40, QLatin1Char('M'))}};
    for (const Case& c : cases) {
        const QString shown = AttendeeNames::rowText(c.name, c.suffix, font);
        if (fm.horizontalAdvance(c.name + c.suffix) <= 135) {
            EXPECT_EQ(c.name + c.suffix, shown);
            continue;
        }
        ASSERT_TRUE(shown.endsWith(QStringLiteral("...") + c.suffix)) << shown.toStdString();
        // Taking the three dots and the suffix off the length leaves the number of name characters
        // kept. A row "Barth...(我,主席)" has 14 characters, so k is 14 - 3 - 6 = 5.
        const int k = shown.size() - 3 - c.suffix.size();
        EXPECT_EQ(c.name.left(k), shown.left(k));
        const int fixed = fm.horizontalAdvance(c.suffix) + fm.horizontalAdvance(QStringLiteral("..."));
        // k is the first count that reaches 135, or the name length - 1.
        if (k < c.name.size() - 1) {
            // The cut comes at the first count that reaches the bound, not the last that stays
            // under it, so an elided row may be slightly wider than 135.
            EXPECT_GE(fm.horizontalAdvance(c.name.left(k)) + fixed, 135);
        }
        if (k > 0) {
            // One character fewer has to stay below the bound, which together with the check above
            // fixes k exactly.
            EXPECT_LT(fm.horizontalAdvance(c.name.left(k - 1)) + fixed, 135);
        }
    }
}

// A request name below 160 is left whole, and one that reaches 160 is cut to a head below 147 plus
// dots. The two bounds differ, so a name just under 160 is not shortened although it is wider than
// 147.
TEST(AttendeeNamesTest, RequestCutFrom160To147AndKnockAt100) {
    const QFont font = AttendeeNames::rowFont();
    const QFontMetrics fm(font);
    // Grow a name to the widths around the bounds.
    auto nameOfWidth = [&](int atLeast) {
        // The narrow letter i makes the name grow in small steps, so it passes the wanted width by
        // less than one letter.
        QString s;
        while (fm.horizontalAdvance(s) < atLeast) s += QLatin1Char('i');
        return s;
    };
    // The name grows until one more letter would reach 160, which makes it the widest of its kind
    // that must stay uncut.
    QString under = nameOfWidth(150);
    while (fm.horizontalAdvance(under + QLatin1Char('i')) < 160) under += QLatin1Char('i');
    ASSERT_LT(fm.horizontalAdvance(under), 160);
    EXPECT_EQ(under, AttendeeNames::requestText(under, font));
    const QString over = nameOfWidth(160);
    const QString cut = AttendeeNames::requestText(over, font);
    ASSERT_TRUE(cut.endsWith(QStringLiteral("...")));
    const QString head = cut.left(cut.size() - 3);
    // The head is the longest one under 147: it fits, and the same name with one more letter does
    // not. The dots are not part of the measured width, unlike in the row rule above.
    EXPECT_LT(fm.horizontalAdvance(head), 147);
    EXPECT_GE(fm.horizontalAdvance(over.left(head.size() + 1)), 147);
    // The knock text has no rule of its own to rebuild, so it is compared with Qt's elision at
    // 100, which counts the dots within the limit.
    EXPECT_EQ(fm.elidedText(over, Qt::ElideRight, 100), AttendeeNames::knockText(over, font));
    EXPECT_LE(fm.horizontalAdvance(AttendeeNames::knockText(over, font)), 100);
}

TEST_F(PresentCellTest, NameSuffixAndColourTable) {
    SetLocal(kMe);
    struct Case {
        Person p;
        QString text;
        int qss;
    };
    // The host suffix wins over the presenter one, as the host with data state 2 shows only (主席).
    // Data state 1 is a mere request and adds nothing. Rows with a suffix have label state 0, the
    // others 1.
    const Case cases[] = {
        {{kMe, u"Me", 3}, QStringLiteral("Me(我,主席)"), 0},
        {{kMe, u"Me", 2, 2}, QStringLiteral("Me(我,主讲)"), 0},
        {{kMe, u"Me", 2}, QStringLiteral("Me(我)"), 0},
        {{kHost, u"Host", 3, 2}, QStringLiteral("Host(主席)"), 0},
        {{20, u"Pat", 2, 2}, QStringLiteral("Pat(主讲)"), 0},
        {{21, u"Ann", 2}, QStringLiteral("Ann"), 1},
        {{22, u"Asking", 2, 1}, QStringLiteral("Asking"), 1},
        {{23, u"<b>Tag & Co", 2}, QStringLiteral("<b>Tag & Co"), 1},
    };
    for (const Case& c : cases) {
        // The local id appears three times with different rights and data states, so each pass
        // starts from an empty room to keep an earlier record from answering for the current one.
        room.users.Clear();
        SetLocal(kMe);
        Add(c.p, false);
        PresentCell cell;
        cell.setUserInfo(Record(c.p));
        EXPECT_EQ(c.text, cell.nameLabel()->text());
        // Plain text keeps a name such as "<b>Tag & Co" literal. With automatic format detection
        // Qt could take the tag as markup and drop it from view.
        EXPECT_EQ(Qt::PlainText, cell.nameLabel()->textFormat());
        EXPECT_EQ(c.qss, cell.nameLabel()->qssState()) << c.text.toStdString();
    }
}

TEST_F(PresentCellTest, LongNamesAreConvertedInFullAndKeepTheirTooltip) {
    SetLocal(kMe);
    // Far beyond the old 1023-byte buffer: the row still has a name.
    const std::u16string longName(600, u'\u674e');
    Add({kMe, longName, 2}, false);
    PresentCell cell;
    cell.setUserInfo(Record({kMe, longName, 2}));
    const QString full = QString::fromStdU16String(longName);
    EXPECT_EQ(full + QStringLiteral("(我)"), cell.nameLabel()->toolTip());
    EXPECT_TRUE(cell.nameLabel()->text().endsWith(QStringLiteral("...(我)")));
    // The six characters removed are the three dots and the three of "(我)". What remains must be
    // an unbroken start of the full name.
    EXPECT_TRUE(full.startsWith(cell.nameLabel()->text().chopped(6)));
    EXPECT_EQ(QStringLiteral("\u674e"), cell.pictureLabel()->text());
}

TEST_F(PresentCellTest, AvatarAndBadgeByTerminalType) {
    struct Case {
        int terminalType;
        const char16_t* name;
        QString initial;
        bool styled;
        bool badge;
    };
    // Type 3 adds the phone badge to a normal avatar, and type 4 has neither a letter nor a style
    // sheet. A blank name still gets the styled avatar, only without a letter.
    const Case cases[] = {{1, u"zed", QStringLiteral("Z"), true, false},
                          {3, u"dana", QStringLiteral("D"), true, true},
                          {4, u"phone", QString(), false, false},
                          {1, u"   ", QString(), true, false}};
    for (const Case& c : cases) {
        Person p{30, c.name, 2};
        p.terminalType = c.terminalType;
        PresentCell cell;
        cell.setUserInfo(Record(p));
        EXPECT_EQ(c.initial, cell.pictureLabel()->text());
        EXPECT_EQ(c.styled, !cell.pictureLabel()->styleSheet().isEmpty());
        // The cell is never shown, and a child of an unshown widget is never visible, so the test
        // asks for the explicit hidden flag.
        EXPECT_EQ(c.badge, !cell.phoneLabel()->isHidden());
    }
}

TEST_F(PresentCellTest, RequestIconsShowToTheHostOnEveryRowAndToOthersOnTheirOwn) {
    struct Case {
        DWORD local;
        DWORD row;
        BYTE state;
        int icon;
    };
    // State 1 alone brings up an icon. The host sees it on user 20's row, while kMe sees nothing
    // there and only gets the icon on the own row.
    const Case cases[] = {{kHost, 20, 1, 1}, {kHost, 20, 2, 0}, {kMe, 20, 1, 0}, {kMe, kMe, 1, 1}, {kMe, kMe, 0, 0}};
    Add({kHost, u"Host", 3}, false);
    for (const Case& c : cases) {
        SetLocal(c.local);
        PresentCell cell;
        // The same value goes to the presenter request and the microphone request, so one expected
        // icon serves both labels.
        cell.setDataState(c.row, c.state);
        cell.setAudioApplyState(c.row, c.state);
        EXPECT_EQ(c.icon, cell.applyLabel()->qssState()) << c.local << " " << c.row << " " << int(c.state);
        EXPECT_EQ(c.icon, cell.audioApplyLabel()->qssState());
    }
}

TEST_F(PresentCellTest, CameraAndMicrophoneIconTable) {
    SetLocal(kMe);
    Person withVideo{20, u"Vid", 2};
    withVideo.videoState = 0;
    Person noVideo{21, u"NoVid", 2};
    Person noAudio{22, u"Mute", 2};
    noAudio.noAudio = true;
    Add(withVideo, false);
    Add(noVideo, false);
    Add(noAudio, false);
    // Binding a terminal moves the microphone icons of user 21 from the range 0 to 2 up to 3 to 5:
    // audio state 1 gives 3 + 1 = 4.
    Change(21, [](RoomUserInfo& r) { r.BindTerminal = 1; });
    struct Case {
        DWORD id;
        BYTE video;
        int camera;
        BYTE audio;
        int mic;
    };
    // Camera icon 2 and microphone icon 6 are the fallbacks for a user without the device, for an
    // unexpected state such as 5 and for the unknown id 999. For user 20 video states 0 and 1
    // share icon 0, and state 2 gives icon 1.
    const Case cases[] = {
        {20, 0, 0, 0, 0}, {20, 1, 0, 1, 1}, {20, 2, 1, 2, 2}, {20, 5, 2, 5, 6},  {21, 2, 2, 0, 3},
        {21, 0, 2, 1, 4}, {21, 0, 2, 2, 5}, {22, 2, 2, 2, 6}, {999, 2, 2, 2, 6},
    };
    for (const Case& c : cases) {
        PresentCell cell;
        cell.setVideoState(c.id, c.video);
        cell.setAudioState(c.id, c.audio);
        EXPECT_EQ(c.camera, cell.cameraLabel()->qssState()) << c.id << " video " << int(c.video);
        EXPECT_EQ(c.mic, cell.audioLabel()->qssState()) << c.id << " audio " << int(c.audio);
    }
}

TEST(PresentCellMenuPlace, RightOfTheRowUnlessItLeavesTheDesktop) {
    struct Case {
        QPoint p;
        int desktop;
        QPoint at;
    };
    // The row is 300 wide and the menu 120. From x 1500 the menu ends at 1500 + 300 + 120 = 1920
    // and still fits. From 1501 it would end at 1921, so it goes left of the point, at 1501 - 120
    // = 1381. The height is never changed.
    const Case cases[] = {{{100, 50}, 1920, {400, 50}},
                          {{1600, 50}, 1920, {1480, 50}},
                          {{1500, 7}, 1920, {1800, 7}},
                          {{1501, 7}, 1920, {1381, 7}}};
    for (const Case& c : cases) EXPECT_EQ(c.at, PresentCell::menuPosition(c.p, 300, 120, c.desktop));
}

}  // namespace
