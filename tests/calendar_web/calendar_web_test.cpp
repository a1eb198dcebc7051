// The Google and Outlook calendar exports end to end in the calendar
// windows' web view: the local OAuth provider's sign-in form is answered by
// script, the code flow's redirect is caught before it loads, the code is
// exchanged by a POST with PKCE, the invitation text comes from the local
// account web service, and the event reaches the provider's event endpoint,
// which records its body. Refusals, 401, 500 and a stalled request end with
// the calendar failure text; a success with "synchronised". The web view's
// profile is off the record and handed to the web manager. The Twitter
// dialog shows a page of a local HTTP server through the web module.
// Runs under xvfb-run only: the browser engine needs X and GL.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWindow>
#include <QtQml>
#include <QtWebEngine/QQuickWebEngineProfile>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app_texts/shelltestenv.h"
#include "config/confconfig.h"
#include "database/cvelmoradb.h"
#include "eventwait.h"
#include "httppeer.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "invite/calendarsyncimpl.h"
#include "invite/dynamictemplatecontentimpl.h"
#include "invite/googlecalendarimpl.h"
#include "invite/outlookcalendarimpl.h"
#include "invite/twitterinvite.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "invite/vlwebmgr.h"
#include "oauthbrowser.h"
#include "oauthpeer.h"
#include "qmltestshell.h"
#include "qtmessagecapture.h"
#include "shell/configmgr.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "soappeer.h"
#include "velmora_test_paths.h"
#include "web/ivlwebview.h"
#include "web/vlwebmodule.h"
#include "webservice/webservice.h"

namespace {

using oauthbrowser::Title;
using oauthbrowser::WebView;

// These two texts are compared literally with what sigSyncFinished carries, so a change of wording
// has to be made here too.
const QString kFailed = QString::fromUtf8("会议同步到日历失败");
const QString kSynced = QString::fromUtf8("同步成功");

// One provider serves the whole run and is handed over through main. Its counters and recorded
// bodies grow from test to test, so the tests compare with a value taken beforehand or look at the
// last entry.
oauthpeer::OAuthPeer* s_oauth = nullptr;
// What the provider's event hook was told (provider, body), as peer_oauth logs it.
std::mutex s_toldLock;
// Appended to by the hook set in main and never cleared, so the last entry is the newest of the
// whole run. Both sides take s_toldLock.
std::vector<std::pair<std::string, std::string>> s_told;
// Returns a copy, so the caller compares it without holding the lock. Before the first event it is
// a pair of empty strings, which matches no provider.
std::pair<std::string, std::string> LastTold() {
    std::lock_guard<std::mutex> guard(s_toldLock);
    return s_told.empty() ? std::pair<std::string, std::string>() : s_told.back();
}

// The calendar services as the data files would give them, at the provider.
class ServicesConfig : public CConfConfig {
public:
    // Returns 1 with the entry filled in, or 0 for another name with the entry left alone. The
    // values go in as name, redirect address, sign-in address, token address and event address.
    // The placeholders differ on purpose: Google has one for the redirect in the sign-in address,
    // while Outlook has those for the code and the redirect in the token address.
    int ReadThirdCalendar(const char* name, OldThirdCalendarConfig& config) override {
        const std::string base = s_oauth->BaseUrl();
        if (std::string(name) == "Google") {
            config = {"Google", s_oauth->RedirectUri(),
                      base +
                          "/google/auth?client_id=velmora-demo-google&scope=calendar&redirect_uri=velmora_receive_"
                          "result_url",
                      base + "/google/token", base + "/google/calendar/v3/calendars/primary/events"};
            return 1;
        }
        if (std::string(name) == "Outlook") {
            config = {"Outlook", s_oauth->RedirectUri(),
                      base + "/outlook/auth?client_id=velmora-demo-outlook&scope=calendars",
                      base + "/outlook/token?code=velmora_access_code&redirect_uri=velmora_receive_result_url",
                      base + "/outlook/api/v2.0/me/events"};
            return 1;
        }
        return 0;
    }
};

// What Run saw. When the form never appears or the wait runs out, ended stays false and the text
// stays empty, so a comparison with either expected text fails as well.
struct Outcome {
    bool ended = false;
    QString text;
};

// Builds the surroundings of a calendar window anew for each test: a local web service for the
// invitation text, the configuration, the signed-in user and the window managers. Only the
// provider behind s_oauth outlives a test.
class CalendarBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // A test that stops at a failed assertion can leave its fault switched on in the shared
        // provider, so each test starts by clearing it.
        s_oauth->SetFault(oauthpeer::Fault::None);
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());  // the zone table
        std::string error;
        ASSERT_TRUE(m_soapConfig.Load(testpaths::DemoConfig(), &error)) << error;
        m_soapConfig.templates["reserve_meeting_invite_sms_en"] = "Join {meeting_num}\\nat {meeting_url}";
        ASSERT_TRUE(m_soap.Start(m_soapConfig, 0, 0, &error)) << error;
        // The port is known only once the web service has started, so Init has to follow Start.
        ASSERT_EQ(1, m_ws.Init("http://127.0.0.1:" + std::to_string(m_soap.Port()) + "/ParlaneApi/plService"));
        m_config = std::make_unique<shelltest::CoreConfigScope>(std::make_unique<ServicesConfig>());
        // The user manager is created once and kept for later tests. That is why TearDown clears
        // the id and the email instead of destroying it.
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        LoginUserMgr::getInstance()->loginUser()->setUserId(42);
        LoginUserMgr::getInstance()->loginUser()->setEmail(QStringLiteral("alice@demo.velmora.test"));
        ConfigMgr::createInstance()->load();
        VlGoogleCalendarWinMgr::createInstance();
        VlOutlookCalendarWinMgr::createInstance();
        VlWebMgr::createInstance();
        m_rest.Start();
        // Both windows get the same meeting, so a test can use either provider without further
        // setup. Zone 085 is expected to come out as Europe/London in the event. On 10 March
        // London is still on UTC, so 14:00 UTC is 14:00 in the event too.
        for (MeetingInfo* m : {VlGoogleCalendarWinMgr::getInstance()->meetingInfo(),
                               VlOutlookCalendarWinMgr::getInstance()->meetingInfo()}) {
            m->setNum(QStringLiteral("123456789"));
            m->setTitle(QStringLiteral("Plan"));
            m->setUrl(QStringLiteral("https://x/j/1"));
            m->setTimeZone(QStringLiteral("085"));
            m->setHopeStartTime(QDateTime(QDate(2026, 3, 10), QTime(14, 0), Qt::UTC));
            m->setHopeEndTime(QDateTime(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC));
            m->setIsRepeat(false);
        }
        // The home's minutes are not the reminder: the window always asks 15.
        VlGoogleCalendarWinMgr::getInstance()->setReminderMinutes(30);
    }
    void TearDown() override {
        // The engine goes first, because its items still point to the templates, to the managers
        // and to the meeting status. The templates follow, then the deletions that Qt has put off,
        // and only after that the managers. The web service stops last, as the templates use it
        // through m_ws.
        m_engine.reset();
        m_templates.clear();
        testsupport::FlushDeferredDeletes();
        m_rest.Stop();
        VlWebMgr::destroyInstance();
        VlOutlookCalendarWinMgr::destroyInstance();
        VlGoogleCalendarWinMgr::destroyInstance();
        ConfigMgr::destroyInstance();
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
        LoginUserMgr::getInstance()->loginUser()->setEmail(QString());
        m_soap.Stop();
    }

    // Shows one calendar content in a window of its own and returns it.
    QQuickItem* ShowContent(const char* content) {
        // This destroys the previous engine, so an item returned by an earlier call must not be
        // used after it.
        NewEngine();
        // The item lives in the engine's window and goes with it. The caller must not delete it
        // and has to check for null.
        QQuickItem* item = oauthbrowser::ShowInWindow(m_engine.get(), "Calendar", content, 500, 600);
        if (item == nullptr) return nullptr;
        // The invitation text from the local web service.
        m_templates.push_back(std::make_unique<DynamicTemplateContentImpl>(nullptr, &m_ws));
        // The content gets a plain pointer, while m_templates keeps the object alive until
        // TearDown, after the engine has gone.
        Impl(item)->setTemplates(m_templates.back().get());
        return item;
    }
    // The Google calendar window's own document, outside a meeting.
    void LoadGoogleWindow() {
        NewEngine();
        // The status has to be in the context before load, because the document's bindings are
        // evaluated while it is being built.
        m_status.insert(QStringLiteral("meetingType"), 0);
        m_engine->rootContext()->setContextProperty("O_vlMeetingStatus", &m_status);
        m_engine->load(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Calendar/Calendar/VlGoogleCalendarWin.qml")));
    }
    // A new engine with the calendar folders and the windows' managers; its
    // warnings go to m_warnings.
    void NewEngine() {
        // The new engine is built before the assignment destroys the old one. Each call thus
        // starts without windows or web views from the one before, while m_warnings keeps
        // collecting over the whole test.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QObject::connect(m_engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list) m_warnings << e.toString();
        });
        qmltest::ExposeShell(m_engine.get(), {"qrc:/VlQml/VlQml/Calendar", "qrc:/VlQml"});
        QQmlContext* root = m_engine->rootContext();
        // The QML documents look the managers up by exactly these names, so a rename has to be
        // made on both sides.
        root->setContextProperty("O_GoogleCalendarWinMgr", VlGoogleCalendarWinMgr::getInstance());
        root->setContextProperty("O_OutlookCalendarWinMgr", VlOutlookCalendarWinMgr::getInstance());
        root->setContextProperty("O_WebMgr", VlWebMgr::getInstance());
    }
    static CalendarSyncImpl* Impl(QQuickItem* content) {
        // Gives null when the content has no "impl" property or it holds an object of another
        // type.
        return qobject_cast<CalendarSyncImpl*>(content->property("impl").value<QObject*>());
    }

    // Starts the content, answers the provider's form with `button`, and
    // waits for the outcome.
    Outcome Run(QQuickItem* content, const char* button, int timeoutMs = 60000) {
        // The spy is attached before the start, so an outcome that comes at once is not missed.
        QSignalSpy done(Impl(content), &CalendarSyncImpl::sigSyncFinished);
        QMetaObject::invokeMethod(content, "start");
        Outcome o;
        // The lambda lets the wait notice that the sync has already ended, in which case no form
        // will come.
        if (!oauthbrowser::WaitForSignInForm(content, 30000, [&] { return done.count() > 0; })) {
            ADD_FAILURE() << "the sign-in form was not shown";
            return o;
        }
        oauthbrowser::AnswerSignIn(content, button);
        // Running out of time records no failure here. The caller has to check ended or the text.
        if (!testsupport::WaitUntil([&] { return done.count() > 0; }, timeoutMs)) return o;
        o.ended = true;
        o.text = done.first().at(0).toString();
        return o;
    }
    static QJsonObject Body(const std::string& text) {
        // Text that is not a JSON object gives an empty object, so the field comparisons fail
        // instead of crashing.
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    }

    soappeer::SoapPeerConfig m_soapConfig;
    soappeer::SoapPeer m_soap;
    CWebService m_ws;
    std::unique_ptr<shelltest::CoreConfigScope> m_config;
    QQmlPropertyMap m_status;  // the meeting status the window documents read
    QStringList m_warnings;    // the QML engine's
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // One entry for each content shown, kept here because the contents do not own them.
    std::vector<std::unique_ptr<DynamicTemplateContentImpl>> m_templates;
    oauthbrowser::RestPool m_rest;
};

TEST_F(CalendarBrowser, GoogleCreatesOneEventWithTheExactBody) {
    // The capture starts before the window is built, so the search for tokens further down covers
    // the messages of the whole flow.
    testsupport::QtMessageCapture log;
    QQuickItem* content = ShowContent("VlGoogleCalendarContainer");
    ASSERT_NE(content, nullptr);
    // Earlier tests may have left bodies at the provider. Growth by exactly one shows that the
    // event was posted, and posted once.
    const size_t before = s_oauth->EventBodies("google").size();
    const Outcome o = Run(content, "allow");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.text, kSynced);
    const std::vector<std::string> bodies = s_oauth->EventBodies("google");
    ASSERT_EQ(bodies.size(), before + 1);
    // The bodies are compared as text, so the indentation, the alphabetical order of the keys and
    // the final line feed all count. The reminder is 15 minutes although SetUp put 30 into the
    // manager.
    EXPECT_EQ(bodies.back(), R"({
    "description": "Join 123456789\nat https://x/j/1",
    "end": {
        "dateTime": "2026-03-10T15:00:00",
        "timeZone": "Europe/London"
    },
    "location": "https://x/j/1",
    "reminders": {
        "overrides": [
            {
                "method": "popup",
                "minutes": 15
            }
        ],
        "useDefault": false
    },
    "start": {
        "dateTime": "2026-03-10T14:00:00",
        "timeZone": "Europe/London"
    },
    "summary": "Plan"
}
)");
    // The provider's hook (peer_oauth's log) was told the same body.
    EXPECT_EQ(LastTold(), std::make_pair(std::string("google"), bodies.back()));
    // The redirect never became a page, and no token reached the log.
    EXPECT_FALSE(WebView(content)->property("url").toUrl().toString().startsWith(
        QString::fromStdString(s_oauth->RedirectUri())));
    for (const std::string& token : s_oauth->IssuedTokens())
        EXPECT_FALSE(log.all().contains(QString::fromStdString(token)));
    // The off-the-record profile was handed to the web manager.
    EXPECT_EQ(VlWebMgr::getInstance()->profileCount(), 1);
    EXPECT_TRUE(WebView(content)->property("profile").value<QObject*>()->property("offTheRecord").toBool());
}

TEST_F(CalendarBrowser, GoogleRecurringMeetingSendsItsRule) {
    MeetingInfo* m = VlGoogleCalendarWinMgr::getInstance()->meetingInfo();
    m->setIsRepeat(true);
    m->repeatRule()->setFreq(MeetingRepeatInfo::MONTHLY);
    m->repeatRule()->setInterval(1);
    // With repeat type 1 the rule names a weekday within the month. Week -1 and FR become
    // BYDAY=-1FR, the last Friday. No end is set here, so the expected rule has neither a count
    // nor an end date.
    m->repeatRule()->setMonthRepeatType(1);
    m->repeatRule()->setMonthWeekNo(-1);
    m->repeatRule()->setMonthWeekday(MeetingRepeatInfo::FR);
    QQuickItem* content = ShowContent("VlGoogleCalendarContainer");
    ASSERT_NE(content, nullptr);
    const Outcome o = Run(content, "allow");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.text, kSynced);
    const QJsonObject body = Body(s_oauth->EventBodies("google").back());
    EXPECT_EQ(body.value("recurrence").toArray(),
              QJsonArray{QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=-1FR")});
}

TEST_F(CalendarBrowser, OutlookWeeklyMeetingSendsItsPattern) {
    MeetingInfo* m = VlOutlookCalendarWinMgr::getInstance()->meetingInfo();
    m->setIsRepeat(true);
    m->repeatRule()->setFreq(MeetingRepeatInfo::WEEKLY);
    m->repeatRule()->setInterval(1);
    QVector<bool> byday(7, false);
    // The list starts with Sunday, so entries 1 and 5 are the Monday and Friday expected in
    // DaysOfWeek.
    byday[1] = byday[5] = true;
    m->repeatRule()->setByday(byday);
    QQuickItem* content = ShowContent("VlOutlookCalendarContainer");
    ASSERT_NE(content, nullptr);
    // The provider counts over the whole run, so only the difference tells how many exchanges this
    // sync made.
    const int tokens = s_oauth->TokenRequests();
    const Outcome o = Run(content, "allow");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.text, kSynced);
    // One POST exchange; the token address was never loaded in the browser.
    EXPECT_EQ(s_oauth->TokenRequests() - tokens, 1);
    const std::vector<std::string> bodies = s_oauth->EventBodies("outlook");
    ASSERT_FALSE(bodies.empty());
    const QJsonObject body = Body(bodies.back());
    const QJsonObject pattern = body.value("Recurrence").toObject().value("Pattern").toObject();
    EXPECT_EQ(pattern.value("DaysOfWeek").toArray(), (QJsonArray{"Monday", "Friday"}));
    EXPECT_EQ(pattern.value("Index").toString(), QStringLiteral("First"));
    EXPECT_EQ(pattern.value("FirstDayOfWeek").toString(), QStringLiteral("Sunday"));
    const QJsonObject range = body.value("Recurrence").toObject().value("Range").toObject();
    // A meeting without an end still sends every field of the range: type NoEnd, the date
    // 0001-01-01 and a count of 0.
    EXPECT_EQ(range.value("Type").toString(), QStringLiteral("NoEnd"));
    EXPECT_EQ(range.value("EndDate").toString(), QStringLiteral("0001-01-01"));
    // The default of -1 tells a missing field from a real 0.
    EXPECT_EQ(range.value("NumberOfOccurrences").toInt(-1), 0);
    EXPECT_EQ(body.value("Body").toObject().value("Content").toString(),
              QStringLiteral("Join 123456789\nat https://x/j/1"));
}

TEST_F(CalendarBrowser, FailuresEndWithTheCalendarFailureText) {
    // One way to fail: the button pressed on the form and the fault set at the provider. The
    // refusals need no fault, since the "deny" button causes them.
    struct Case {
        const char* name;
        const char* content;
        const char* button;
        oauthpeer::Fault fault;
    };
    const Case cases[] = {
        {"Google refusal", "VlGoogleCalendarContainer", "deny", oauthpeer::Fault::None},
        {"Outlook refusal", "VlOutlookCalendarContainer", "deny", oauthpeer::Fault::None},
        {"Google 401", "VlGoogleCalendarContainer", "allow", oauthpeer::Fault::EventsUnauthorized},
        {"Outlook 500", "VlOutlookCalendarContainer", "allow", oauthpeer::Fault::EventsServerError},
        {"Google stall", "VlGoogleCalendarContainer", "allow", oauthpeer::Fault::EventsStall},
        {"Outlook token refused", "VlOutlookCalendarContainer", "allow", oauthpeer::Fault::BadCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_oauth->SetFault(c.fault);
        QQuickItem* content = ShowContent(c.content);
        ASSERT_NE(content, nullptr);
        // A stalled request has to be ended by the sync's own time limit. 1500 ms is far below the
        // 60 seconds Run waits, so the failure text arrives before Run gives up.
        Impl(content)->setSendTimeoutMs(1500);
        const int events = s_oauth->EventRequests();
        // Both providers are added up, so an event recorded at the wrong one is noticed too.
        const size_t recorded = s_oauth->EventBodies("google").size() + s_oauth->EventBodies("outlook").size();
        const Outcome o = Run(content, c.button);
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.text, kFailed);
        // A failure has to end the loading state as well, or the window would go on looking busy.
        EXPECT_FALSE(Impl(content)->syncLoading());
        // A sync that fails before the event is posted makes no request, and one that fails at the
        // endpoint makes one. A second request would mean that the failed post was repeated.
        EXPECT_LE(s_oauth->EventRequests() - events, 1);
        EXPECT_EQ(s_oauth->EventBodies("google").size() + s_oauth->EventBodies("outlook").size(), recorded);
        s_oauth->SetFault(oauthpeer::Fault::None);
    }
}

TEST_F(CalendarBrowser, ATokenBeforeTheTextWaitsForTheText) {
    // Set before the content is shown, so the text request already meets the slow service and the
    // sign-in can finish first.
    m_soap.SetMode(soappeer::Mode::Late, 3000);
    QQuickItem* content = ShowContent("VlGoogleCalendarContainer");
    ASSERT_NE(content, nullptr);
    const Outcome o = Run(content, "allow");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.text, kSynced);
    EXPECT_EQ(Body(s_oauth->EventBodies("google").back()).value("description").toString(),
              QStringLiteral("Join 123456789\nat https://x/j/1"));
    m_soap.SetMode(soappeer::Mode::Normal);
}

TEST_F(CalendarBrowser, TheWebManagerDropsTheWindowsCookies) {
    QQuickItem* content = ShowContent("VlGoogleCalendarContainer");
    ASSERT_NE(content, nullptr);
    auto* profile = qobject_cast<QQuickWebEngineProfile*>(WebView(content)->property("profile").value<QObject*>());
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isOffTheRecord());
    // Counts the cookies now in the store: one up for each added, one down for each removed. The
    // store reports changes through signals, so the test has to wait for the number instead of
    // reading it at once.
    int cookies = 0;
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, [&cookies] { ++cookies; });
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieRemoved, [&cookies] { --cookies; });
    QMetaObject::invokeMethod(content, "start");
    // A script can set a cookie only for the page that is loaded, so the form has to be there
    // first.
    ASSERT_TRUE(oauthbrowser::WaitForSignInForm(content, 30000));
    QMetaObject::invokeMethod(WebView(content), "runJavaScript",
                              Q_ARG(QString, QStringLiteral("document.cookie = 'sid=signed-in; max-age=3600';")));
    // Waiting for exactly 1 also means that the sign-in page has set no cookie of its own.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return cookies == 1; }, 10000));
    VlWebMgr::getInstance()->deleteAllCookies();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return cookies == 0; }, 10000));
    // A second call finds the store empty and changes nothing.
    VlWebMgr::getInstance()->deleteAllCookies();
    EXPECT_EQ(cookies, 0);
}

TEST_F(CalendarBrowser, AfterTheWindowClosesTheProviderAsksAgain) {
    QQuickItem* content = ShowContent("VlGoogleCalendarContainer");
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(Run(content, "allow").text, kSynced);
    EXPECT_EQ(VlWebMgr::getInstance()->profileCount(), 1);
    // From here on the old content pointer is dead. The profile goes with the window, and the
    // manager has to drop it from its list: the count falls from 1 to 0. The two calls below then
    // run with no profile left and must do nothing.
    m_engine.reset();  // the window goes, its content with it
    EXPECT_EQ(VlWebMgr::getInstance()->profileCount(), 0);
    VlWebMgr::getInstance()->deleteAllCookies();
    VlWebMgr::getInstance()->deleteAllCookies();
    // A new window shows the sign-in form again.
    content = ShowContent("VlGoogleCalendarContainer");
    ASSERT_NE(content, nullptr);
    // Run records a failure when no form appears, so success here shows that the sign-in did not
    // survive the old window.
    EXPECT_EQ(Run(content, "allow").text, kSynced);
}

TEST_F(CalendarBrowser, TheWindowDocumentOpensWithItsWebView) {
    LoadGoogleWindow();
    // load returns nothing, so a document with an error shows only as a missing root object. The
    // collected warnings give the reason.
    ASSERT_EQ(m_engine->rootObjects().size(), 1) << m_warnings.join('\n').toStdString();
    QObject* win = m_engine->rootObjects().first();
    EXPECT_EQ(win->property("title").toString(), QStringLiteral("Google Calendar"));
    // The test emits the manager's signal itself, and the window is expected to show in answer to
    // it.
    emit VlGoogleCalendarWinMgr::getInstance()->signalShow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return win->property("visible").toBool(); }, 10000));
    EXPECT_NE(win->findChild<QObject*>(QStringLiteral("calendarWebView")), nullptr)
        << m_warnings.join('\n').toStdString();
}

// A calendar window shown a second time (hidden, not destroyed, in between)
// comes to the front and takes the keyboard, above the detail window it was
// opened from; without a window manager nobody else raises it.
TEST_F(CalendarBrowser, AWindowShownAgainComesToTheFront) {
    LoadGoogleWindow();
    ASSERT_EQ(m_engine->rootObjects().size(), 1);
    auto* win = qobject_cast<QWindow*>(m_engine->rootObjects().first());
    ASSERT_NE(win, nullptr);
    // A plain window stands in for the detail window and holds the focus before each show.
    QWindow detail;
    detail.resize(600, 500);
    // The first round is the first show, the second the show after hiding. The other window is
    // made active in both, so the calendar window has to win the focus each time and cannot just
    // have kept it.
    for (int round = 0; round < 2; ++round) {
        detail.show();
        detail.requestActivate();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return detail.isActive(); }, 10000)) << "round " << round;
        emit VlGoogleCalendarWinMgr::getInstance()->signalShow();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return win->isActive(); }, 10000)) << "round " << round;
        win->hide();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !win->isVisible(); }, 10000));
    }
}

TEST(TwitterInviteWeb, ShowsTheConfiguredPageOnFirstShow) {
    httppeer::HttpPeer http;
    ASSERT_TRUE(http.Start());
    httppeer::Route page(200, "<html><head><title>Twitter stand-in</title></head><body>hi</body></html>");
    page.contentType = "text/html; charset=utf-8";
    http.SetRoute("/", page);
    // The settings object is a temporary, and its destructor writes the value out. The page is
    // therefore stored before ConfigMgr and the dialog are created.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
              QStringLiteral("VelmoraDesktop"))
        .setValue(QStringLiteral("Twitter/StartPage"), QString::fromStdString(http.BaseUrl() + "/"));
    ConfigMgr::createInstance();
    {
        // The inner block ends the dialog's life before ConfigMgr is destroyed.
        TwitterInvite dialog(nullptr);
        EXPECT_EQ(dialog.webView(), nullptr);  // nothing before the first show
        dialog.show();
        ASSERT_NE(dialog.webView(), nullptr);
        EXPECT_TRUE(VLWebModule::isLoaded());
        bool loaded = false;
        // The view exists only after the first show, so the handlers cannot be set earlier. A
        // failed load leaves the flag false, and the wait then runs out.
        IVLWebView::Handlers handlers;
        handlers.loadFinished = [&loaded](bool ok) { loaded = ok; };
        dialog.webView()->setHandlers(handlers);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return loaded; }, 30000));
        EXPECT_EQ(dialog.webView()->url(), QUrl(QString::fromStdString(http.BaseUrl() + "/")));
        QString text;
        // The text arrives later through a callback. A flag of its own marks the arrival, since an
        // empty text would be a possible answer too.
        bool done = false;
        dialog.webView()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        ASSERT_TRUE(testsupport::WaitUntil([&] { return done; }, 10000));
        EXPECT_EQ(text, QStringLiteral("hi"));
        dialog.close();
    }
    ConfigMgr::destroyInstance();
}

}  // namespace

int main(int argc, char** argv) {
    oauthpeer::OAuthPeerOptions options;
    // Set before the provider starts, so no event is missed. The lock is needed because tests read
    // the list while the provider may be serving a request.
    options.onEvent = [](const std::string& provider, const std::string& body) {
        std::lock_guard<std::mutex> guard(s_toldLock);
        s_told.emplace_back(provider, body);
    };
    return oauthbrowser::Main(argc, argv, options, &s_oauth, [] {
        // The QML documents create these types by name from VlImpl 1.0, so they have to be
        // registered before an engine loads one.
        qmlRegisterType<MeetingInfo>("VlImpl", 1, 0, "MeetingInfo");
        qmlRegisterType<GoogleCalendarImpl>("VlImpl", 1, 0, "GoogleCalendarImpl");
        qmlRegisterType<OutlookCalendarImpl>("VlImpl", 1, 0, "OutlookCalendarImpl");
    });
}
