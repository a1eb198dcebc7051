// The local calendar export end to end against the local account web
// service: the invitation text becomes the description, the file lands in
// the calendar folder under a name of letters and digits, owner-only, is
// replaced within one second, never written through a planted link, and is
// handed to the desktop as a local-file address. Every failure ends with
// the calendar failure text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <initializer_list>

#include "../invite/soapinvitefixture.h"
#include "database/cvelmoradb.h"
#include "database/timezonetables.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "invite/localcalendarimpl.h"
#include "shell/loginuser.h"
#include "support/icsreader.h"
#include "widgets/meessageboxcell.h"
#include "widgets/vlpushbutton.h"

namespace {

const QString kFailed = QString::fromUtf8("会议同步到日历失败");

class LocalCalendarTest : public invitetest::InviteTextsTest {
protected:
    void SetUp() override {
        InviteTextsTest::SetUp();
        // The service's text with its two-character line break.
        ASSERT_NO_FATAL_FAILURE(useTemplate("Join {meeting_num}\\nLine two; a,b"));
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());  // the zone table
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/calendar");
        ASSERT_TRUE(QDir().mkdir(m_folder));
        LoginUserMgr::getInstance()->loginUser()->setEmail(QStringLiteral("alice@demo.velmora.test"));
        m_meetingInfo.setNum(QStringLiteral("123456789"));
        m_meetingInfo.setTitle(QStringLiteral("Plan"));
        m_meetingInfo.setUrl(QStringLiteral("https://meet.velmora.example/j/123456789"));
        m_meetingInfo.setTimeZone(QStringLiteral("035"));  // America/New_York
        m_meetingInfo.setHopeStartTime(QDateTime(QDate(2026, 3, 10), QTime(14, 0), Qt::UTC));
        m_meetingInfo.setHopeEndTime(QDateTime(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC));
    }
    void TearDown() override {
        LoginUserMgr::getInstance()->loginUser()->setEmail(QString());
        InviteTextsTest::TearDown();
    }

    // The service answers with this invitation text, on the same port.
    void useTemplate(const char* text) {
        const int port = m_peer.Port();
        m_peer.Stop();
        m_peerConfig.templates["reserve_meeting_invite_sms_en"] = text;
        std::string error;
        ASSERT_TRUE(m_peer.Start(m_peerConfig, port, 0, &error)) << error;
    }
    // Makes the meeting a weekly series on the given days (0 Sunday).
    void weekly(int interval, std::initializer_list<int> days) {
        m_meetingInfo.setIsRepeat(true);
        MeetingRepeatInfo* rule = m_meetingInfo.repeatRule();
        rule->setFreq(MeetingRepeatInfo::WEEKLY);
        rule->setInterval(interval);
        QVector<bool> byday(7, false);
        for (int day : days) byday[day] = true;
        rule->setByday(byday);
    }

    // One export; the finished text, or "timeout".
    QString run(LocalCalendarImpl& impl, MeetingInfo* meeting) {
        QSignalSpy done(&impl, &LocalCalendarImpl::sigSyncFinished);
        impl.syncCalendar(15, meeting);
        if (!testsupport::WaitUntil([&] { return done.count() > 0; }, invitetest::kWaitMs)) return "timeout";
        return done.first().at(0).toString();
    }
    void prepare(LocalCalendarImpl& impl) {
        impl.setTemplates(m_meeting.get());
        impl.setFolder(m_folder);
        impl.setClock([] { return QDateTime(QDate(2026, 3, 7), QTime(8, 15, 0), Qt::UTC); });
        impl.setOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList files() const { return QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden); }

    QTemporaryDir m_dir;
    QString m_folder;
    MeetingInfo m_meetingInfo;
    QList<QUrl> m_opened;
};

TEST_F(LocalCalendarTest, WritesTheFileAndOpensItAsALocalFile) {
    LocalCalendarImpl impl;
    prepare(impl);
    QSignalSpy loading(&impl, &LocalCalendarImpl::contentLoadingChanged);
    EXPECT_EQ(run(impl, &m_meetingInfo), QString());
    const QString path = m_folder + QStringLiteral("/meeting-123456789-20260307T081500Z.ics");
    EXPECT_EQ(impl.lastPath(), path);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first(), QUrl::fromLocalFile(path));
    EXPECT_TRUE(m_opened.first().isLocalFile());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(loading.count(), 2);  // on while the text comes, off once it is there
    const icstest::Parsed parsed = icstest::read(readFile(path));
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    // The service's two-character "\n" is a line break, escaped once.
    EXPECT_EQ(parsed.values("DESCRIPTION").value(0), QByteArray("Join 123456789\\nLine two\\; a\\,b"));
    EXPECT_EQ(parsed.values("UID").value(0), QByteArray("20260307T081500Z-123456789-alice@demo.velmora.test"));
    EXPECT_EQ(parsed.first("DTSTART")->params, QByteArray("TZID=America/New_York"));
    EXPECT_EQ(parsed.values("DTSTART").value(0), QByteArray("20260310T100000"));
    EXPECT_TRUE(parsed.values("RRULE").isEmpty());
    EXPECT_EQ(parsed.values("TRIGGER", "VALARM").value(0), QByteArray("-PT15M"));
}

// With nothing on the desktop to open calendar files, the written file is
// not lost in silence: a box says where it is, and the window still closes.
TEST_F(LocalCalendarTest, WithNoProgramToOpenItTheUserIsToldWhereTheFileIs) {
    LocalCalendarImpl impl;
    prepare(impl);
    impl.setOpener([](const QUrl&) { return false; });
    EXPECT_EQ(run(impl, &m_meetingInfo), QString());
    QFileInfo written(impl.lastPath());
    ASSERT_TRUE(written.isFile());
    MeessageBoxCell* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* cell = qobject_cast<MeessageBoxCell*>(w); cell && cell->isVisible()) box = cell;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(impl.lastPath()))) << box->text().toStdString();
    box->yesButton()->click();
    testsupport::FlushDeferredDeletes();
}

TEST_F(LocalCalendarTest, AnUnknownZoneCodeGivesLondonTimes) {
    m_meetingInfo.setTimeZone(QStringLiteral("no-such-zone"));
    LocalCalendarImpl impl;
    prepare(impl);
    ASSERT_EQ(run(impl, &m_meetingInfo), QString());
    const icstest::Parsed parsed = icstest::read(readFile(impl.lastPath()));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.first("DTSTART")->params, QByteArray("TZID=Europe/London"));
    EXPECT_EQ(parsed.values("DTSTART").value(0), QByteArray("20260310T140000"));
    EXPECT_EQ(parsed.values("TZID", "VTIMEZONE").value(0), QByteArray("Europe/London"));
}

TEST_F(LocalCalendarTest, ARecurringMeetingCarriesItsRuleFromItsFirstOccurrence) {
    weekly(2, {1, 3});
    LocalCalendarImpl impl;
    prepare(impl);
    ASSERT_EQ(run(impl, &m_meetingInfo), QString());
    const icstest::Parsed parsed = icstest::read(readFile(impl.lastPath()));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.values("RRULE").value(0), QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"));
    EXPECT_EQ(parsed.values("DTSTART").value(0), QByteArray("20260311T100000"));
    EXPECT_EQ(parsed.values("DTEND").value(0), QByteArray("20260311T110000"));
}

// A weekly series on Mondays saved with a Wednesday start: the invitation
// text names the same first Monday as DTSTART, not the Wednesday.
TEST_F(LocalCalendarTest, AWeeklySeriesTextNamesItsFirstMeeting) {
    ASSERT_NO_FATAL_FAILURE(useTemplate("Starts {meeting_time}"));
    m_meetingInfo.setTimeZone(QStringLiteral("085"));
    m_meetingInfo.setHopeStartTime(QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC));  // a Wednesday
    m_meetingInfo.setHopeEndTime(QDateTime(QDate(2026, 12, 16), QTime(13, 0), Qt::UTC));
    weekly(1, {1});
    LocalCalendarImpl impl;
    prepare(impl);
    ASSERT_EQ(run(impl, &m_meetingInfo), QString());
    const icstest::Parsed parsed = icstest::read(readFile(impl.lastPath()));
    ASSERT_TRUE(parsed.ok);
    const QByteArray start = parsed.values("DTSTART").value(0);
    const QByteArray text = parsed.values("DESCRIPTION").value(0);
    EXPECT_TRUE(start.startsWith("20261221T")) << start.toStdString();
    EXPECT_TRUE(text.contains("21")) << text.toStdString();
    EXPECT_FALSE(text.contains("16")) << text.toStdString();
    // The caller's meeting keeps its own start.
    EXPECT_EQ(m_meetingInfo.hopeStartTime(), QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC));
}

TEST_F(LocalCalendarTest, AServerNumberCannotLeaveTheFolder) {
    m_meetingInfo.setNum(QStringLiteral("../x"));
    LocalCalendarImpl impl;
    prepare(impl);
    ASSERT_EQ(run(impl, &m_meetingInfo), QString());
    EXPECT_EQ(files(), QStringList{QStringLiteral("meeting-x-20260307T081500Z.ics")});
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/x-20260307T081500Z.ics")));
}

TEST_F(LocalCalendarTest, APlantedLinkIsReplacedNotFollowed) {
    const QString outside = m_dir.path() + QStringLiteral("/outside.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString target = m_folder + QStringLiteral("/meeting-123456789-20260307T081500Z.ics");
    ASSERT_TRUE(QFile::link(outside, target));
    LocalCalendarImpl impl;
    prepare(impl);
    ASSERT_EQ(run(impl, &m_meetingInfo), QString());
    EXPECT_EQ(readFile(outside), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_TRUE(icstest::read(readFile(target)).ok);
}

TEST_F(LocalCalendarTest, TwoExportsInOneSecondReplaceTheFile) {
    for (const char* title : {"First", "Second"}) {
        m_meetingInfo.setTitle(QLatin1String(title));
        LocalCalendarImpl impl;
        prepare(impl);
        ASSERT_EQ(run(impl, &m_meetingInfo), QString());
    }
    ASSERT_EQ(files().size(), 1);
    const icstest::Parsed parsed = icstest::read(readFile(m_folder + QLatin1Char('/') + files().first()));
    EXPECT_EQ(parsed.values("SUMMARY").value(0), QByteArray("Second"));
}

TEST_F(LocalCalendarTest, FailuresEndWithTheCalendarFailureText) {
    // No number: at once, nothing asked, nothing written.
    {
        LocalCalendarImpl impl;
        prepare(impl);
        MeetingInfo empty;
        QSignalSpy done(&impl, &LocalCalendarImpl::sigSyncFinished);
        impl.syncCalendar(15, &empty);
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.first().at(0).toString(), kFailed);
        impl.syncCalendar(15, nullptr);
        EXPECT_EQ(done.count(), 2);
    }
    // A number of no letters or digits gives no file name.
    {
        m_meetingInfo.setNum(QStringLiteral("../"));
        LocalCalendarImpl impl;
        prepare(impl);
        EXPECT_EQ(run(impl, &m_meetingInfo), kFailed);
        m_meetingInfo.setNum(QStringLiteral("123456789"));
    }
    // A folder that cannot be written (here: missing), or that is a link.
    {
        LocalCalendarImpl impl;
        prepare(impl);
        impl.setFolder(m_dir.path() + QStringLiteral("/missing"));
        EXPECT_EQ(run(impl, &m_meetingInfo), kFailed);
        const QString link = m_dir.path() + QStringLiteral("/linked");
        ASSERT_TRUE(QFile::link(m_folder, link));
        LocalCalendarImpl viaLink;
        prepare(viaLink);
        viaLink.setFolder(link);
        EXPECT_EQ(run(viaLink, &m_meetingInfo), kFailed);
    }
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(m_opened.isEmpty());
    // The text fails: the service answers with a fault.
    {
        m_peer.SetMode(soappeer::Mode::FaultServer);
        LocalCalendarImpl impl;
        prepare(impl);
        EXPECT_EQ(run(impl, &m_meetingInfo), kFailed);
        m_peer.SetMode(soappeer::Mode::Normal);
    }
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
