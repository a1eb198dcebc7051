// The welcome windows and pages offscreen: the join page's input rules and
// name cut, the start page record, the container's spinner and close rules,
// the remember box, the base window's keys and the links' schemes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>

#include "config/confconfig.h"
#include "im/imtbldevice.h"
#include "login/joinmeetingdialog.h"
#include "login/joinmeetingwidget.h"
#include "login/loginwidget.h"
#include "login/welcomeconfig.h"
#include "login/welcomecontainer.h"
#include "login/welcomelinks.h"
#include "login/welcomewidget.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/vlsignaler.h"
#include "support/shippedlanguages.h"
#include "widgets/cclicklabel.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"
#include "widgets/welcometitlebar.h"

namespace {

// U+4E00 is one UTF-16 unit but three bytes in UTF-8, so n of them weigh 3n bytes: 20 make 60, 21
// make 63.
QString Ideographs(int n) { return QString(n, QChar(0x4E00)); }

// Types the text key by key, as a keyboard with any layout would.
void Type(QLineEdit* field, const QString& text) {
    // sendEvent returns after the field has handled the key, so the text can be read right after
    // the last one. With Key_unknown the field has just the event's text to go by. The loop steps
    // by UTF-16 unit, so a character outside the basic plane would arrive as two halves.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(field, &release);
    }
}

// Gives each test its own configuration record and puts it in place before the body runs, so the
// pages a test builds read and write that record. The record is a member, so it is still alive
// when TearDown takes the override away.
class WelcomeTest : public ::testing::Test {
protected:
    void SetUp() override { WelcomeConfig::setOverride(&m_config); }
    // Also takes away a configuration that a test put in place itself and did not replace because
    // an ASSERT left the body early.
    void TearDown() override { WelcomeConfig::setOverride(nullptr); }
    CConfConfig m_config;
};

struct CutCase {
    QString input;
    QString expected;
};

TEST(JoinName, CutKeepsWithin62BytesWithoutSplittingPairs) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // 4 bytes, two UTF-16 units
    // The limit is 62 bytes. 20 letters and 15 ideographs weigh 20 + 45 = 65, and dropping one
    // gives exactly 62, which is kept. 16 emoji weigh 64, and 15 weigh 60; the two spare bytes
    // must not hold half a pair. A letter in front shifts the pairs to odd positions: 1 + 60 = 61.
    const CutCase cases[] = {
        {Ideographs(21), Ideographs(20)},
        {QString(20, QLatin1Char('a')) + Ideographs(15), QString(20, QLatin1Char('a')) + Ideographs(14)},
        {Ideographs(20), Ideographs(20)},
        {emoji.repeated(16), emoji.repeated(15)},
        {QLatin1Char('a') + emoji.repeated(16), QLatin1Char('a') + emoji.repeated(15)},
        {QString(), QString()},
    };
    for (const CutCase& c : cases) {
        const QString cut = JoinMeetingWidget::cutToUtf8Bytes(c.input, JoinMeetingWidget::kMaxNameBytes);
        EXPECT_EQ(c.expected, cut) << c.input.toStdString();
        // The bound is written out here, so raising kMaxNameBytes fails this check instead of
        // moving it along.
        EXPECT_LE(cut.toUtf8().size(), 62);
    }
}

TEST(JoinName, PatternAnswersALongRefusedNameAtOnce) {
    QRegExp pattern(QString::fromLatin1(JoinMeetingWidget::kNamePattern));
    // 59 good letters and a bad last character are the worst case for a backtracking matcher: a
    // pattern with nested repeats would try every way to split the letters before it gives up. No
    // time is measured; a slow pattern shows as a test that hangs.
    EXPECT_FALSE(pattern.exactMatch(QString(59, QLatin1Char('a')) + QLatin1Char('-')));
}

TEST_F(WelcomeTest, JoinPageRefusesKeysAndEnablesJoinOnlyForValidInput) {
    JoinMeetingWidget page;
    auto* number = page.findChild<QLineEdit*>(QStringLiteral("roomId"));
    auto* name = page.findChild<QLineEdit*>(QStringLiteral("username"));
    auto* join = page.findChild<QPushButton*>(QStringLiteral("joinBtn"));
    // The widgets are found by object name, so renaming one in the page stops the test here and
    // not at a null pointer below.
    ASSERT_TRUE(number && name && join);
    EXPECT_FALSE(join->isEnabled());

    struct KeyCase {
        QLineEdit* field;
        const char* typed;
        const char* shown;
    };
    // The keys after a refused one still go in: of 12a3 the a is dropped and the 3 follows the 2.
    const KeyCase cases[] = {
        {number, "12a3", "123"},                                         // a letter is refused
        {number, "123456789", "12345678"},                               // a ninth digit is refused
        {name, "Ann Lee", "Ann Lee"},                                    // two words, one space
        {name, "Ann  Lee", "Ann Lee"},                                   // a second space is refused
        {name, "a-b", "ab"},                                             // a hyphen is refused
        {name, "\xC3\xA9t\xC3\xA9", "t"},                                // accented letters are refused
        {name, "\xE4\xB8\x80\xE4\xBA\x8C", "\xE4\xB8\x80\xE4\xBA\x8C"},  // two ideographs
    };
    for (const KeyCase& c : cases) {
        // The rows share two fields, so what the row before left behind has to go first.
        c.field->clear();
        Type(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(QString::fromUtf8(c.shown), c.field->text()) << c.typed;
    }

    // The disabled button says why in a tip; the enabled one has none.
    const QString why = CVLLanguageManager::getInstance()->text(QStringLiteral("VL90001"), QString());
    // Seven digits with a good name: the number alone keeps the button disabled. The eighth digit
    // below enables it, and clearing the name disables it again, so both fields count.
    number->setText(QStringLiteral("1234567"));
    name->setText(QStringLiteral("Ann"));
    EXPECT_FALSE(join->isEnabled());
    EXPECT_FALSE(join->toolTip().isEmpty());
    number->setText(QStringLiteral("12345678"));
    EXPECT_TRUE(join->isEnabled());
    EXPECT_TRUE(join->toolTip().isEmpty());
    name->clear();
    EXPECT_FALSE(join->isEnabled());
    EXPECT_FALSE(join->toolTip().isEmpty());
}

// A refused key says why under its field, except a ninth digit after eight.
// The cases run in this order because a shown tip takes a while to hide.
TEST_F(WelcomeTest, RefusedKeysShowTheFieldsTip) {
    JoinMeetingWidget page;
    page.show();
    auto* number = page.findChild<QLineEdit*>(QStringLiteral("roomId"));
    auto* name = page.findChild<QLineEdit*>(QStringLiteral("username"));
    ASSERT_TRUE(number && name);
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();

    struct TipCase {
        QLineEdit* field;
        const char* typed;
        QString tip;  // empty: no tip shows
    };
    const TipCase cases[] = {
        {number, "123456789", QString()},
        {number, "12a", lang->text(QStringLiteral("VL10173"), QStringLiteral("只能包含数字"))},
        {name, "a-b", lang->text(QStringLiteral("VL10542"), QStringLiteral("只能包含数字，字符和下划线"))},
    };
    // In the last row a good key follows the refused hyphen, and the tip must still be up after
    // it.
    for (const TipCase& c : cases) {
        c.field->clear();
        Type(c.field, QString::fromUtf8(c.typed));
        // Checks both directions: a row with a tip must show one, and the row without must show
        // none.
        EXPECT_EQ(!c.tip.isEmpty(), QToolTip::isVisible()) << c.typed;
        if (!c.tip.isEmpty()) {
            // The tip of the row before may still be up, so being visible is not enough; the text
            // tells whose tip it is.
            EXPECT_EQ(c.tip, QToolTip::text()) << c.typed;
        }
    }
}

// The tip follows the language: English and Chinese from the shipped tables.
TEST_F(WelcomeTest, DisabledJoinTipSpeaksTheUsersLanguage) {
    JoinMeetingWidget page;
    auto* join = page.findChild<QPushButton*>(QStringLiteral("joinBtn"));
    ASSERT_TRUE(join);
    SwitchToShippedLanguage(1);
    // The page is told of the switch by hand here, and its tip is compared after that call.
    page.onLanguageChanged();
    EXPECT_EQ(QStringLiteral("Enter an 8-digit meeting number and your name"), join->toolTip());
    SwitchToShippedLanguage(2);
    page.onLanguageChanged();
    EXPECT_EQ(QString::fromUtf8("请输入8位数字的会议室号和你的名称"), join->toolTip());
    // The language manager is shared through getInstance, so Chinese left on would carry over into
    // the tests that run after this one.
    SwitchToShippedLanguage(1);
}

TEST_F(WelcomeTest, FillAndJoinSendsOnlyValidRequests) {
    JoinMeetingWidget page;
    // Both spies are in place before the first call, so their counts below cover the three refused
    // calls as well as the good one.
    QSignalSpy requests(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinRequest);
    QSignalSpy loading(&page, &IWelcomeWidget::startLoading);
    page.fillAndJoin(QStringLiteral("1234567"), QStringLiteral("Ann"));
    // Nine digits handed over in code are refused outright. They are not shortened to a valid
    // eight, as typing them would do.
    page.fillAndJoin(QStringLiteral("123456789"), QStringLiteral("Ann"));
    page.fillAndJoin(QStringLiteral("12345678"), QString());
    EXPECT_EQ(0, requests.count());
    page.fillAndJoin(QStringLiteral("12345678"), QStringLiteral("Ann Lee"));
    ASSERT_EQ(1, requests.count());
    // One start for four calls: the refused ones did not start the spinner either.
    EXPECT_EQ(1, loading.count());
    // The first index picks the emission, the second its argument. The request travels by value
    // inside a QVariant.
    const auto request = requests.at(0).at(0).value<MeetingRequest>();
    EXPECT_EQ(12345678, request.roomNo);
    EXPECT_EQ(QStringLiteral("Ann Lee"), request.text1);
    QSignalSpy ended(&page, &IWelcomeWidget::endLoading);
    // A default response is enough: the page ends its loading when the answer arrives.
    emit VLSignaler::getInstance()->sig_meeting_joinResponse(MeetingResponse());
    EXPECT_EQ(1, ended.count());
}

TEST_F(WelcomeTest, JoinPageActivateFillsFromTheRecord) {
    LoginParam login;
    login.LoginRoomID = 87654321;
    login.NickName = {u"Carol"};
    m_config.WriteLoginParam(login);
    JoinMeetingWidget page;
    // The record was written before the page existed; activate is the step that brings it into the
    // fields.
    page.activate();
    EXPECT_EQ(QStringLiteral("87654321"), page.number());
    EXPECT_EQ(QStringLiteral("Carol"), page.name());
}

TEST_F(WelcomeTest, StartPageIsWrittenAndReadByItsOwnCoding) {
    WelcomeContainer container;
    // What is stored for each page index: page 0 is stored as 3, while 1 and 2 stand for
    // themselves.
    const int written[] = {3, 1, 2};
    for (int index = 0; index < 3; ++index) {
        container.switchToPage(index);
        UIConfig ui;
        m_config.ReadUIConfig(ui);
        EXPECT_EQ(static_cast<uint32_t>(written[index]), ui.StartPage) << index;
        EXPECT_EQ(index, container.savedStartPage());
    }
    // Stored value and the page it reads back as. 3 is page 0 as written above, and 0, 4 and 99,
    // which the container does not write for these pages, fall back to page 0 too.
    const std::pair<uint32_t, int> reads[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 0}, {99, 0}};
    for (const auto& r : reads) {
        UIConfig ui;
        // Reads the whole record before changing two fields, so the write below keeps the rest.
        m_config.ReadUIConfig(ui);
        ui.StartPage = r.first;
        // A marker in a field that has nothing to do with the start page, looked for after the
        // container's own write below.
        ui.ShowAVTestWizard = 5;
        m_config.WriteUIConfig(ui);
        EXPECT_EQ(r.second, container.savedStartPage()) << r.first;
    }
    // This makes the container write the record itself. A write from a fresh UIConfig would lose
    // the 5, so it has to start from the stored one.
    container.switchToPage(1);
    UIConfig ui;
    m_config.ReadUIConfig(ui);
    EXPECT_EQ(5u, ui.ShowAVTestWizard) << "left as found";
}

TEST_F(WelcomeTest, TitleAndBackFollowThePage) {
    WelcomeContainer container;
    // isVisible is true for a button only when its window is shown too, so without this the back
    // button would look hidden on every page.
    container.show();
    // Page 0 comes last on purpose of the check: the title and the back button set by the pages
    // before it must be gone again.
    const struct {
        int page;
        bool back;
        bool titled;
    } cases[] = {{1, true, true}, {2, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        container.switchToPage(c.page);
        EXPECT_EQ(c.back, container.titleBar()->logoBack1Button()->isVisible()) << c.page;
        EXPECT_EQ(c.titled, !container.titleBar()->titleLabel()->text().isEmpty()) << c.page;
    }
    container.switchToPage(2);
    container.titleBar()->logoBack1Button()->click();
    EXPECT_EQ(0, container.page());
    EXPECT_FALSE(container.titleBar()->logoBack1Button()->isVisible());
}

TEST_F(WelcomeTest, OnlyTheImResultOrAMeetingCloseTheContainer) {
    struct Case {
        const char* what;
        std::function<void()> fire;
        bool spinning;
        bool visible;
    };
    const Case cases[] = {
        {"login success alone", [] { emit VLSignaler::getInstance()->sig_loginResponse(true, QString(), false); }, true,
         true},
        {"login failure", [] { emit VLSignaler::getInstance()->sig_loginResponse(false, "no", false); }, false, true},
        {"IM failed", [] { emit ImTblDevice::getInstance()->loginImSucess(false); }, false, true},
        {"IM signed in", [] { emit ImTblDevice::getInstance()->loginImSucess(true); }, false, false},
        {"meeting begins", [] { emit VLSignaler::getInstance()->sig_meeting_begin(); }, true, false},
    };
    // A new container for each row, as some rows close it or stop its spinner. The one before is
    // destroyed by then, so a signal from the shared objects does not reach it.
    for (const Case& c : cases) {
        WelcomeContainer container;
        container.show();
        container.switchToPage(1);
        // The spinner is started through the login page's own signal, the way a real sign-in would
        // reach the container.
        emit container.loginWidget()->startLoading();
        ASSERT_TRUE(container.loadingWidget()->isSpinning());
        c.fire();
        // The two states are separate: a meeting hides the window and leaves the spinner on, a
        // failed login stops the spinner and leaves the window open, and the IM sign-in does both.
        EXPECT_EQ(c.spinning, container.loadingWidget()->isSpinning()) << c.what;
        EXPECT_EQ(c.visible, container.isVisible()) << c.what;
        EXPECT_EQ(1, container.page()) << c.what;
    }
}

TEST_F(WelcomeTest, RememberBoxWritesTheRecordOnlyOnAClick) {
    LoginParam login;
    login.AccountType = 1;
    login.UserName = {u"alice"};
    login.UserPwd = "alice-demo";
    login.SavePwd = 1;
    login.AutoLogin = 0;
    // Starts at 0 while a click on the box writes 1, so this field shows whether the record has
    // been written.
    login.IsNeedMD5Encode = 0;
    m_config.WriteLoginParam(login);
    LoginWidget page;
    auto* box = page.findChild<QCheckBox*>(QStringLiteral("login_rememberPwd"));
    auto* password = page.findChild<QLineEdit*>(QStringLiteral("login_password"));
    ASSERT_TRUE(box && password);
    // activate ticks the box from code, and that must not count as the user's click.
    page.activate();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(QStringLiteral("alice-demo"), password->text());
    LoginParam after;
    m_config.ReadLoginParam(after);
    EXPECT_EQ(0u, after.IsNeedMD5Encode) << "activate writes nothing";

    // Unticking clears AutoLogin along with SavePwd, and ticking again sets both, although
    // AutoLogin was 0 at the start.
    box->click();  // untick
    m_config.ReadLoginParam(after);
    EXPECT_EQ(0u, after.SavePwd);
    EXPECT_EQ(0u, after.AutoLogin);
    EXPECT_EQ(1u, after.IsNeedMD5Encode);
    box->click();  // tick
    m_config.ReadLoginParam(after);
    EXPECT_EQ(1u, after.SavePwd);
    EXPECT_EQ(1u, after.AutoLogin);

    after.SavePwd = 0;
    m_config.WriteLoginParam(after);
    // With SavePwd at 0 the page must undo what the first activate did: the box is unticked and
    // the password field is empty.
    page.activate();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(password->text().isEmpty());
}

TEST_F(WelcomeTest, LoginPageButtonAndAccountCut) {
    LoginWidget page;
    auto* user = page.findChild<QLineEdit*>(QStringLiteral("login_username"));
    auto* password = page.findChild<QLineEdit*>(QStringLiteral("login_password"));
    auto* button = page.findChild<QPushButton*>(QStringLiteral("login_loginBtn"));
    EXPECT_FALSE(button->isEnabled());
    // The cut holds for text set from code: of 200 characters 128 stay. The account alone does not
    // enable the button; one character of password then does.
    user->setText(QString(200, QLatin1Char('x')));
    EXPECT_EQ(128, user->text().size());
    EXPECT_FALSE(button->isEnabled());
    password->setText(QStringLiteral("p"));
    EXPECT_TRUE(button->isEnabled());
}

// A sign-up or forgotten-password link without an address is greyed out
// and says why; one with an address can be clicked.
TEST_F(WelcomeTest, LinksWithoutAnAddressAreDisabledAndSaySo) {
    // Answers the address query with its own urls and leaves the rest to CConfConfig. 0 is
    // returned as the result of the query.
    struct Config : CConfConfig {
        OldOmsUrlConfig urls;
        int ReadOmsUrl(OldOmsUrlConfig& config) override {
            config = urls;
            return 0;
        }
    } config;
    // The one address given; the forgotten-password link is left without.
    config.urls.SignUp = "https://account.example/signup";
    WelcomeConfig::setOverride(&config);
    LoginWidget page;
    page.activate();
    auto* signUp = page.findChild<QWidget*>(QStringLiteral("login_registerLabel"));
    auto* forgot = page.findChild<QWidget*>(QStringLiteral("login_forgetPwdLabel"));
    ASSERT_TRUE(signUp && forgot);
    EXPECT_TRUE(signUp->isEnabled());
    EXPECT_TRUE(signUp->toolTip().isEmpty());
    EXPECT_FALSE(forgot->isEnabled());
    EXPECT_EQ(forgot->toolTip(), CVLLanguageManager::getInstance()->text(QStringLiteral("VL90751"),
                                                                         QString::fromUtf8("未配置此页面的地址。")));
    EXPECT_EQ(forgot->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(signUp->cursor().shape(), Qt::PointingHandCursor);

    // Drawn by the application's style sheet: the live link in the link
    // colour, the dead one grey.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The sheet is set on the whole application, because the link colours come from it and not
    // from the page.
    ASSERT_TRUE(GuiCommon::setAppQss(app, QStringLiteral("QTVelmora.qss")));
    page.resize(480, 300);
    // grab draws the page into an image without showing it; the size set above gives the labels
    // their places.
    const QImage shot = page.grab().toImage();
    // The pixel of the label's text farthest from the background around it.
    auto inkOf = [&](QWidget* label) {
        // The image covers the whole page, so the label's corner is mapped into page coordinates.
        // They match the image's pixels at a device pixel ratio of 1.
        const QRect r(label->mapTo(&page, QPoint(0, 0)), label->size());
        // Takes the corner pixel as background, which needs a label whose text does not reach its
        // top left.
        const QColor background = shot.pixelColor(r.topLeft());
        QColor ink = background;
        int farthest = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The sum of the three channel differences: pure blue on white gives 255 + 255 + 0
                // = 510. The farthest pixel is wanted because smoothed letter edges are blends
                // with the background and would wash the colour out. A label with no ink returns
                // the background itself.
                const int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                              std::abs(c.blue() - background.blue());
                if (d > farthest) {
                    farthest = d;
                    ink = c;
                }
            }
        return ink;
    };
    const QColor live = inkOf(signUp);
    const QColor dead = inkOf(forgot);
    // Taken off once the pixels are read, so the sheet does not stay on for later tests.
    app->setStyleSheet(QString());
    // Saturation runs from 0 to 255. A grey has three equal channels and gives 0, pure blue gives
    // 255; the two bounds leave room for blended pixels.
    EXPECT_GT(live.hsvSaturation(), 128) << live.name().toStdString();  // the link blue
    EXPECT_LT(dead.hsvSaturation(), 40) << dead.name().toStdString();   // grey
    // The local configuration ends with this body, before TearDown runs, so the fixture's record
    // goes back in place here.
    WelcomeConfig::setOverride(&m_config);
}

TEST_F(WelcomeTest, ExternalAutoLoginRunsTheProviderDialogAgain) {
    LoginParam login;
    login.AccountType = 3;
    m_config.WriteLoginParam(login);
    LoginWidget page;
    QSignalSpy status(VLSignaler::getInstance(), &VLSignaler::sig_ui_statusChange);
    // The page opens no dialog itself here: it asks through the status signal, and account type 3
    // selects the Facebook flag.
    page.autoLogin();
    ASSERT_EQ(1, status.count());
    const auto sc = status.at(0).at(0).value<StatusChange>();
    EXPECT_EQ(UiThirdLogin, sc.status);
    EXPECT_TRUE(sc.facebookLogin);
    EXPECT_FALSE(sc.googleLogin);
}

TEST_F(WelcomeTest, BaseWindowKeysAndExitButton) {
    JoinMeetingDialog dialog;
    dialog.show();
    // No handler: the exit button does nothing.
    dialog.titleBar()->exitButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.titleBar()->minButton()->isVisible());
    dialog.prepareShow();
    // Seven digits send nothing, but the call leaves the name filled in, so the number is all that
    // is missing for the Return key below.
    dialog.joinMeetingWidget()->fillAndJoin(QStringLiteral("1234567"), QStringLiteral("Ann"));
    QSignalSpy requests(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinRequest);
    auto* number = dialog.joinMeetingWidget()->findChild<QLineEdit*>(QStringLiteral("roomId"));
    number->setText(QStringLiteral("12345678"));
    // The key goes to the dialog, not to a field, so it is the window that turns Return into a
    // join.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(1, requests.count());
    emit VLSignaler::getInstance()->sig_meeting_begin();
    EXPECT_FALSE(dialog.isVisible());
    // Shown again without prepareShow, so the second meeting start finds the dialog no longer
    // listening.
    dialog.show();
    emit VLSignaler::getInstance()->sig_meeting_begin();
    EXPECT_TRUE(dialog.isVisible()) << "closed once: the meeting start no longer reaches it";
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

// Sign up with no browser to take the page: the welcome window says so and
// names the address; a browser that takes it leaves nothing to say.
TEST(WelcomeLinksTest, SignUpWithoutABrowserSaysSo) {
    QList<QUrl> asked;
    bool browser = false;
    // Stands in for the browser: it notes the address and answers with the flag. The flag is
    // captured by reference, so setting it to true later changes the answer without a new opener.
    WelcomeLinks::setOpener([&](const QUrl& url) {
        asked << url;
        return browser;
    });
    WelcomeWidget page;
    page.show();
    auto* signUp = page.findChild<CClickLabel*>(QStringLiteral("welcome_registerLabel"));
    ASSERT_NE(signUp, nullptr);
    VLToast* toasts = VLToast::getInstance();
    emit signUp->clicked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), WelcomeWidget::registerUrl());
    const QList<QLabel*> said = toasts->visibleLabels(page.window());
    // Stops before front() is called on an empty list.
    ASSERT_EQ(said.size(), 1) << "nothing told";
    EXPECT_TRUE(said.front()->text().contains(WelcomeWidget::registerUrl().toDisplayString()))
        << said.front()->text().toStdString();
    browser = true;
    emit signUp->clicked();
    EXPECT_EQ(asked.size(), 2);
    // A second toast could be waiting behind the first, so both counts are added. The 1 is the
    // toast from the failed attempt.
    EXPECT_EQ(toasts->visibleCount(page.window()) + toasts->waitingCount(page.window()), 1) << "one word only";
    // The opener refers to two locals of this test, so it must be gone before they are.
    WelcomeLinks::setOpener({});
}

TEST(WelcomeLinksTest, OnlyWebAddressesOpen) {
    // The scheme decides first, and QUrl turns it to lower case, so HTTPS passes. A host is needed
    // as well: the last row has the right scheme and none.
    const std::pair<const char*, bool> cases[] = {
        {"https://www.velmora.com/register", true},
        {"http://127.0.0.1:8080/forgot", true},
        {"HTTPS://Example.com/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"", false},
        {"https:///nohost", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, WelcomeLinks::isWebAddress(QUrl(QString::fromLatin1(c.first)))) << c.first;
}

}  // namespace
