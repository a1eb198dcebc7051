// The invitation window's manager following its meeting, the typed address
// list, the meeting time text, and the meeting and contact invitation texts
// against the local account web service: what the server receives and what
// the caller is handed, under which request id and on which thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QThread>
#include <QTimeZone>
#include <string>
#include <vector>

#include "../support/eventwait.h"
#include "actions/confdatacontainer.h"
#include "app_texts/shelltestenv.h"
#include "config/confconfig.h"
#include "database/timezonetables.h"
#include "im/imbizservice.h"
#include "im/mailaddress.h"
#include "im/sendgeneralemailservice.h"
#include "invite/dynamictemplatecontentimpl.h"
#include "invite/invitationtextareaimpl.h"
#include "invite/userinvitecontentimpl.h"
#include "invite/vlinvitationmgr.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"
#include "soapinvitefixture.h"
#include "velmora_test_paths.h"
#include "webservice/webservice.h"

namespace {

using invitetest::InviteTextsTest;
using invitetest::Result;

// Cast to a 32-bit int this value becomes 3000000001 - 4294967296 = -1294967295, so a comparison
// that mixes signed and unsigned ids without care shows up as a failed match.
constexpr uint kTextsRoom = 3000000001u;  // above the signed 32-bit range

// Each address goes through three entry points, the free function, the e-mail service and the text
// area, and all three have to give the verdict in the table. A rule changed in just one of them
// fails here.
TEST(MailAddressTest, OneCheckForEveryInvitationWindow) {
    // The two long rows bracket the length limit: 240 letters plus "@x.org" make 246 characters
    // and pass, 240 plus "@abcdefghij.org" make 255 and fail. The accepted row also shows that the
    // part before the at sign has no short limit of its own.
    const QString longName = QString(240, QLatin1Char('a'));
    const struct {
        QString address;
        bool valid;
    } cases[] = {
        {"ann@x.org", true},
        {"Ann.B-c_d%e+f@Mail.Example.CO", true},
        {"ann@x.info", true},        // four letters
        {"ann@x.museum", true},      // six letters
        {"ann@x.travel", true},      // and beyond four
        {"ann@x.xn--p1ai", true},    // an internationalised top-level label
        {"ann@x.o", false},          // one letter
        {"ann@localhost", false},    // no dot in the domain
        {" ann@x.org", false},       // a leading blank
        {"ann@x.org ", false},       // a trailing blank
        {"ann@x.org;", false},       // nothing around it
        {"ann@x.c0m", false},        // a digit in the last label
        {"ann@@x.org", false},       // two at signs
        {"ann smith@x.org", false},  // a blank inside
        {"ann@x.org\nbcc@y.org", false},
        {longName + "@x.org", true},            // 246 characters
        {longName + "@abcdefghij.org", false},  // 255 characters
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(invitemail::isMailAddress(c.address), c.valid);
        EXPECT_EQ(SendGeneralEmailService::isMailAddress(c.address), c.valid);
        // A new area for each row, so that the verdict cannot depend on entries left by an earlier
        // address.
        invitationTextAreaImpl area;
        EXPECT_EQ(area.isValidEmail(c.address), c.valid);
    }
}

// An entry's display text is the part before the at sign, then the address in angle brackets and a
// semicolon. Deletion works on that display text, and the change signal carries the whole joined
// text.
TEST(InvitationTextAreaTest, EntriesKeepDuplicatesAndDeleteTheFirstMatch) {
    invitationTextAreaImpl area;
    QSignalSpy changed(&area, &invitationTextAreaImpl::formatedTextChanged);
    // Removing from an empty list and inserting an invalid address both return false and stay
    // silent; the count of 0 below covers the two calls together.
    EXPECT_FALSE(area.removeLastDisplayText());
    EXPECT_FALSE(area.insertInviInfo(QStringLiteral("ann@localhost")));
    EXPECT_EQ(changed.count(), 0);

    EXPECT_TRUE(area.insertInviInfo(QStringLiteral("ann@x.org")));
    EXPECT_TRUE(area.insertInviInfo(QStringLiteral("bob@y.org")));
    // The same address is accepted a second time and gets its own entry, which makes three signals
    // for three inserts.
    EXPECT_TRUE(area.insertInviInfo(QStringLiteral("ann@x.org")));
    EXPECT_EQ(area.formatedText(), QStringLiteral("ann<ann@x.org>;bob<bob@y.org>;ann<ann@x.org>;"));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.last().at(0).toString(), area.formatedText());

    EXPECT_FALSE(area.deleteInviInfo(QStringLiteral("ann@x.org")));  // an address is no display text
    // With ann, bob, ann in the list, the first ann goes and the order of the rest stays. The
    // result bob, ann tells this apart from deleting the last match, which would leave ann, bob.
    EXPECT_TRUE(area.deleteInviInfo(QStringLiteral("ann<ann@x.org>;")));
    EXPECT_EQ(area.emailList(), QStringList({"bob@y.org", "ann@x.org"}));
    EXPECT_TRUE(area.removeLastDisplayText());
    EXPECT_EQ(area.formatedText(), QStringLiteral("bob<bob@y.org>;"));

    // Drops the signals of the two removals, so the next count belongs to the setter alone, which
    // is given the text already in place.
    changed.clear();
    area.setFormatedText(area.formatedText());  // the setter always announces
    EXPECT_EQ(changed.count(), 1);
}

// The moment is converted to the meeting's zone before it is printed. The third argument is the
// language, 1 being the one the template tests below label English.
TEST(MeetingTimeTextTest, MonthZoneAndClockMode) {
    // London is on UTC in January, so this one prints as 9:30 with no shift.
    const QDateTime nineThirty(QDate(2019, 1, 5), QTime(9, 30), QTimeZone("Europe/London"));
    // Given in UTC in July, when London is one hour ahead: 14:05 has to print as 15:05, or 3:05 pm
    // on the 12-hour clock. The 12-hour row passes an empty zone code and still expects London
    // time.
    const QDateTime afternoon(QDate(2019, 7, 5), QTime(14, 5), Qt::UTC);
    const struct {
        const char* name;
        QDateTime when;
        QString zone;
        bool twelveHour;
        QString text;
    } cases[] = {
        {"24-hour", nineThirty, defaultTimeZoneCode(), false, QString::fromUtf8("Jan5，2019 9:30 Europe/London")},
        {"12-hour", nineThirty, defaultTimeZoneCode(), true, QString::fromUtf8("Jan5，2019 9:30 am Europe/London")},
        {"unknown zone", nineThirty, QStringLiteral("no-such-zone"), false,
         QString::fromUtf8("Jan5，2019 9:30 Europe/London")},
        {"summer time", afternoon, defaultTimeZoneCode(), false, QString::fromUtf8("Jul5，2019 15:05 Europe/London")},
        {"summer, 12-hour", afternoon, QString(), true, QString::fromUtf8("Jul5，2019 3:05 pm Europe/London")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DynamicTemplateContentImpl::formatMeetingTime(c.when, c.zone, 1, c.twelveHour), c.text);
    }
}

// In a Qt time format, h counts to 23 unless an am/pm mark is present, so taking the mark out of
// the format is what turns 9:30 PM into 21:30. The blank beside the mark has to go too, since the
// expected text has a single blank before the zone. The last row has no mark and puts the month at
// the end, so the output must follow the order of the format given.
TEST(MeetingTimeTextTest, TwentyFourHourDropsTheMarkInAnyCase) {
    const QDateTime when(QDate(2019, 1, 5), QTime(21, 30), QTimeZone("Europe/London"));
    const struct {
        const char* format;
        bool twelveHour;
        const char* text;
    } cases[] = {
        {"MMMd，yyyy h:mm AP tz", false, "Jan5，2019 21:30 Europe/London"},
        {"MMMd，yyyy h:mm Ap tz", false, "Jan5，2019 21:30 Europe/London"},
        {"MMMd，yyyy h:mm a tz", false, "Jan5，2019 21:30 Europe/London"},
        {"MMMd，yyyy h:mm AP tz", true, "Jan5，2019 9:30 PM Europe/London"},
        {"h:mm tz MMM", false, "21:30 Europe/London Jan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(DynamicTemplateContentImpl::formatMeetingTime(when, defaultTimeZoneCode(), 1, c.twelveHour,
                                                                QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.text));
    }
}

// Each test gets a manager of its own, because the room id set in one test would otherwise decide
// which notices the next one reacts to.
class InvitationMgrTest : public ::testing::Test {
protected:
    void SetUp() override { m_mgr = VlInvitationMgr::createInstance(); }
    void TearDown() override { VlInvitationMgr::destroyInstance(); }
    // Valid from SetUp until TearDown destroys the instance. Spies declared in a test body are
    // gone by then, since locals are destroyed before TearDown runs.
    VlInvitationMgr* m_mgr = nullptr;
};

// Builds a notice that carries just the room id; the message type and the success flag travel as
// separate arguments of the signal. The parameter is 64 bits wide so that a test can pass ids that
// do not fit the manager's 32-bit one.
Im::User::Meeting2Info notice(quint64 roomId) {
    Im::User::Meeting2Info info;
    info.set_room_id(roomId);
    return info;
}

TEST_F(InvitationMgrTest, SetRoomIdAlwaysAnnouncesAndHidingAnnouncesTheClose) {
    QSignalSpy changed(m_mgr, &VlInvitationMgr::roomIdChanged);
    QSignalSpy closed(m_mgr, &VlInvitationMgr::invitationClose);
    m_mgr->setRoomId(kTextsRoom);
    // Setting the same room again must announce again, so the setter cannot skip equal values; the
    // notice test below counts on this signal as the sign of a reload.
    m_mgr->setRoomId(kTextsRoom);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toUInt(), kTextsRoom);
    // Showing emits no close signal; the change to hidden emits exactly one.
    m_mgr->setShowState(true);
    EXPECT_EQ(closed.count(), 0);
    m_mgr->setShowState(false);
    EXPECT_EQ(closed.count(), 1);
}

// A notice counts only if it reports success, names the current room and has one of the handled
// types. Reload is seen as a further roomIdChanged, Close as signalClose, and an ignored notice
// gives neither.
TEST_F(InvitationMgrTest, MeetingNoticesReloadCloseOrAreIgnored) {
    enum Outcome { Reload, Close, Nothing };
    const struct {
        int type;
        quint64 roomId;
        bool success;
        Outcome outcome;
    } cases[] = {
        {1025, kTextsRoom, true, Reload},
        {1026, kTextsRoom, true, Reload},
        {1027, kTextsRoom, true, Close},
        {1028, kTextsRoom, true, Close},
        {1030, kTextsRoom, true, Close},
        {1029, kTextsRoom, true, Nothing},
        {1024, kTextsRoom, true, Nothing},
        {1027, kTextsRoom, false, Nothing},
        {1027, 0xFFFFFFFF00000000ull | kTextsRoom, true, Nothing},  // sign-extended: no room of ours
        {1025, 4242, true, Nothing},
    };
    // Set once before the spies exist, so its own announcement is not taken for a reload in the
    // first row.
    m_mgr->setRoomId(kTextsRoom);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " room " << c.roomId << " success " << c.success);
        QSignalSpy reloads(m_mgr, &VlInvitationMgr::roomIdChanged);
        QSignalSpy closes(m_mgr, &VlQuickWinMgr::signalClose);
        // The counts are read straight after the emit with no event loop in between, so the
        // manager has to react within the call. The sign-extended row has the same low 32 bits as
        // the current room and would match if the id were cut to uint before comparing.
        emit ImBizService::getInstance()->sgl_recvMeetingMsg(c.success, static_cast<Im::Base::MsgType>(c.type),
                                                             notice(c.roomId));
        EXPECT_EQ(reloads.count(), c.outcome == Reload ? 1 : 0);
        EXPECT_EQ(closes.count(), c.outcome == Close ? 1 : 0);
        // The room id outlives a close, and the rows after the first Close depend on that: they
        // still have to be compared with the same room.
        EXPECT_EQ(m_mgr->roomId(), kTextsRoom);
    }
}

// The stop response holds its room id as an int, unlike the 64-bit notices, so the comparison must
// be made on the 32-bit pattern.
TEST_F(InvitationMgrTest, OnlyItsOwnRoomsStopCloses) {
    m_mgr->setRoomId(kTextsRoom);
    QSignalSpy closes(m_mgr, &VlQuickWinMgr::signalClose);
    MeetingStopResponse other;
    other.roomId = 4242;
    emit VLSignaler::getInstance()->sig_meeting_stopResponse(other);
    EXPECT_EQ(closes.count(), 0);
    MeetingStopResponse stopped;
    // The cast gives -1294967295, and the manager still has to recognise its room 3000000001 in
    // it.
    stopped.roomId = static_cast<int>(kTextsRoom);
    emit VLSignaler::getInstance()->sig_meeting_stopResponse(stopped);
    EXPECT_EQ(closes.count(), 1);
}

// The language picks the _en or _zh template and the call picks sms or email. The inviter's name
// goes out with e-mail only, and only when there is one: the copy rows have Ann logged in and
// still send no meeting_invite_name. paramJson is compared as text, so the order of the fields
// matters as well as the escaping of quotes and backslashes, while & and Ä pass unescaped.
TEST_F(InviteTextsTest, MeetingTemplatesByLanguageWithTheFieldsSet) {
    const struct {
        const char* name;
        int language;
        bool email;
        const char* displayName;
        const char* type;
        std::string paramJson;
        const char* content;
    } cases[] = {
        {"copy, English", 1, false, "Ann", "reserve_meeting_invite_sms_en",
         R"({"meeting_subject":"Plan \"Q1\"","meeting_time":"t","meeting_num":"123","meeting_url":"https://x/j?a=1&b=2"})",
         "Join Plan \"Q1\" at t: 123 https://x/j?a=1&b=2"},
        {"copy, Chinese", 2, false, "Ann", "reserve_meeting_invite_sms_zh",
         R"({"meeting_subject":"Plan \"Q1\"","meeting_time":"t","meeting_num":"123","meeting_url":"https://x/j?a=1&b=2"})",
         "加入 Plan \"Q1\"：123 https://x/j?a=1&b=2"},
        {"e-mail with the inviter", 1, true, "Ann \"A\" \\ Ä", "reserve_meeting_invite_email_en",
         R"({"meeting_subject":"Plan \"Q1\"","meeting_time":"t","meeting_num":"123","meeting_url":"https://x/j?a=1&b=2","meeting_invite_name":"Ann \"A\" \\ Ä"})",
         "Subject Plan \"Q1\", number 123, link https://x/j?a=1&b=2"},
        {"e-mail, Chinese, nobody to name", 2, true, "", "reserve_meeting_invite_email_zh",
         R"({"meeting_subject":"Plan \"Q1\"","meeting_time":"t","meeting_num":"123","meeting_url":"https://x/j?a=1&b=2"})",
         "主题 Plan \"Q1\"，会议号 123，链接 https://x/j?a=1&b=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setLanguage(c.language);
        // Language and display name have to be in place before the request, as both shape what is
        // sent.
        LoginUserMgr::getInstance()->loginUser()->setDisplayName(QString::fromUtf8(c.displayName));
        const QString subject = QStringLiteral("Plan \"Q1\"");
        const QString url = QStringLiteral("https://x/j?a=1&b=2");
        const uint id = c.email ? m_meeting->emailTemplate("123", subject, "t", url)
                                : m_meeting->copyTemplate("123", subject, "t", url);
        // An id of 0 means that no request was made, so there would be no result to wait for.
        ASSERT_NE(id, 0u);
        const Result r = resultOf(id);
        // Read after the result has arrived, when the server is certain to have received this
        // request.
        const auto sent = m_peer.LastFields();
        EXPECT_EQ(sent.at("type"), c.type);
        EXPECT_EQ(sent.at("paramJson"), c.paramJson);
        EXPECT_EQ(r.signal, c.email ? "email" : "copy");
        EXPECT_TRUE(r.success);
        // The quotes and the & must come back in plain form, with no JSON or XML escapes left in
        // the text handed to the caller.
        EXPECT_EQ(r.content, QString::fromUtf8(c.content));
        EXPECT_TRUE(r.onUiThread);
    }
}

// An empty value leaves its field out instead of sending an empty string. The display name is
// cleared too, since an e-mail request would otherwise still carry the inviter.
TEST_F(InviteTextsTest, EmptyFieldsGiveAnEmptyObject) {
    LoginUserMgr::getInstance()->loginUser()->setDisplayName(QString());
    const uint id = m_meeting->emailTemplate(QString(), QString(), QString(), QString());
    ASSERT_NE(id, 0u);
    resultOf(id);
    EXPECT_EQ(m_peer.LastFields().at("paramJson"), "{}");
}

// A fault, a broken reply and silence must all look alike to the caller: the signal of the kind
// that was asked for, the id that was returned, no success and an empty text.
TEST_F(InviteTextsTest, FailuresArriveUnderTheRequestIdAndItsKind) {
    const struct {
        const char* name;
        soappeer::Mode mode;
        bool email;
        const char* signal;
    } cases[] = {
        {"e-mail, service fault", soappeer::Mode::FaultServer, true, "email"},
        {"copy, cut reply", soappeer::Mode::Cut, false, "copy"},
        {"e-mail, no answer in time", soappeer::Mode::Never, true, "email"},
    };
    // Keeps the row without an answer short: that request fails only once this time has run out.
    m_meeting->setTimeoutMs(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.SetMode(c.mode);
        const uint id =
            c.email ? m_meeting->emailTemplate("1", "s", "t", "u") : m_meeting->copyTemplate("1", "s", "t", "u");
        ASSERT_NE(id, 0u);
        const Result r = resultOf(id);
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.content, QString());
        EXPECT_TRUE(r.onUiThread);
    }
    // Puts the peer back to normal answers, as the last row left it silent.
    m_peer.SetMode(soappeer::Mode::Normal);
}

// Contact texts use a plain type name for language 1 and add _zh for language 2. Both kinds send
// the guest's address and the user id.
TEST_F(InviteTextsTest, ContactTemplatesByLanguageAndFailuresByRequest) {
    const struct {
        const char* name;
        int language;
        bool email;
        const char* type;
    } cases[] = {
        {"copy", 1, false, "copy_invite"},
        {"copy, Chinese", 2, false, "copy_invite_zh"},
        {"e-mail", 1, true, "email_invite"},
        {"e-mail, Chinese", 2, true, "email_invite_zh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setLanguage(c.language);
        const QString to = QStringLiteral("guest@demo.velmora.test");
        // The user id is 2^32 + 5, so a step that cut it to 32 bits would send 5 instead of
        // 4294967301.
        const uint id = c.email ? m_user->emailContent(4294967301ull, to) : m_user->copyContent(4294967301ull, to);
        ASSERT_NE(id, 0u);
        const Result r = resultOf(id);
        const auto sent = m_peer.LastFields();
        EXPECT_EQ(sent.at("type"), c.type);
        EXPECT_EQ(sent.at("email"), "guest@demo.velmora.test");
        EXPECT_EQ(sent.at("userId"), "4294967301");
        EXPECT_EQ(r.signal, c.email ? "userEmail" : "userCopy");
        EXPECT_TRUE(r.success);
        // The expected text is looked up in the peer's own table by type, so a request with the
        // wrong type would bring back another row's text.
        EXPECT_EQ(r.content, QString::fromStdString(m_peerConfig.invites.at(c.type)));
        EXPECT_TRUE(r.onUiThread);
    }
    // The loop ends in language 2; the failure case below starts from language 1 again.
    setLanguage(1);
    m_peer.SetMode(soappeer::Mode::FaultServer);
    const uint copy = m_user->copyContent(7, QStringLiteral("guest@demo.velmora.test"));
    ASSERT_NE(copy, 0u);
    const Result r = resultOf(copy);
    EXPECT_EQ(r.signal, "userCopy");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.content, QString());
    m_peer.SetMode(soappeer::Mode::Normal);
}

// With no service to call, a request returns 0 at once and no result signal may follow, so a
// caller must not wait on that id.
TEST(InviteTextsWithoutServiceTest, NothingIsSentAndNothingFollows) {
    CConfConfig config;
    config.InitConfig();
    CConfDataContainer container;
    // The container gets a configuration and nothing else, so it exists but has no service to
    // offer; the meeting object above is given no container at all.
    container.Init(nullptr, nullptr, &config, nullptr, nullptr, nullptr);
    DynamicTemplateContentImpl meeting(nullptr, nullptr);
    UserInviteContentImpl user(nullptr, &container);
    QSignalSpy copies(&meeting, &DynamicTemplateContentImpl::copyTemplateResult);
    QSignalSpy mails(&user, &UserInviteContentImpl::sigEmailContentResult);
    EXPECT_EQ(meeting.copyTemplate("1", "s", "t", "u"), 0u);
    EXPECT_EQ(user.emailContent(1, QStringLiteral("a@b.org")), 0u);
    // Ten rounds of up to 5 ms give a queued signal the chance to be delivered; without them a
    // late result would go unnoticed.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Counts cannot be negative, so a sum of 0 means that neither signal came.
    EXPECT_EQ(copies.count() + mails.count(), 0);
}

}  // namespace
