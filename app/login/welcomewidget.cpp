/*
 * Lays out a fixed 460 by 250 page by hand and turns its clicks into two signals or a browser
 * call. The two buttons are wired straight to the signals onLogin and onJoinMeeting, so whoever
 * holds the page decides what follows; the register label is handled here through WelcomeLinks.
 * The texts come from onLanguageChanged, which the constructor runs once and which serves as the
 * language listener's callback until the destructor unregisters the page.
 */
#include "login/welcomewidget.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "login/welcomelinks.h"
#include "shell/cvllanguagemanager.h"
#include "widgetkit/focuser.h"
#include "widgets/cclicklabel.h"

WelcomeWidget::WelcomeWidget(QWidget* parent)
    : IWelcomeWidget(parent),
      m_pLoginBtn(new QPushButton(this)),
      m_pJoinMeetingBtn(new QPushButton(this)),
      m_pRegisterLabel(new CClickLabel(this)) {
    setObjectName(QStringLiteral("WelcomeWidget"));
    resize(460, 250);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    // The divider at x 220 stands between the logo, which ends at 200, and the buttons, which
    // begin at 250.
    line->setGeometry(220, 65, 1, 80);
    line->setMinimumSize(1, 80);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_pLoginBtn->setObjectName(QStringLiteral("loginBtn"));
    // Login is the lower button: join covers y 69 to 101 and login starts at 117, which leaves 16
    // pixels between them.
    m_pLoginBtn->setGeometry(250, 117, 180, 32);
    m_pLoginBtn->setMaximumHeight(35);
    m_pJoinMeetingBtn->setObjectName(QStringLiteral("joinMeetingBtn"));
    m_pJoinMeetingBtn->setGeometry(250, 69, 180, 32);
    m_pJoinMeetingBtn->setMaximumHeight(35);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo_welcome"));
    logo->setGeometry(30, 86, 170, 42);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    logo->setAlignment(Qt::AlignCenter);
    m_pRegisterLabel->setObjectName(QStringLiteral("welcome_registerLabel"));
    m_pRegisterLabel->setGeometry(250, 217, 180, 21);
    m_pRegisterLabel->setFocusPolicy(Qt::ClickFocus);
    m_pRegisterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pRegisterLabel->setCursor(Qt::PointingHandCursor);

    setAttribute(Qt::WA_AlwaysShowToolTips);
    connect(m_pLoginBtn, &QPushButton::clicked, this, &WelcomeWidget::onLogin);
    connect(m_pJoinMeetingBtn, &QPushButton::clicked, this, &WelcomeWidget::onJoinMeeting);
    connect(m_pRegisterLabel, &CClickLabel::clicked, this, [this] { WelcomeLinks::openOrSay(registerUrl(), this); });
    // The widgets have no text before this call; registering as a listener does not replace it.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Pairs with addListener in the constructor, so that the manager does not keep a pointer to a
// destroyed page.
WelcomeWidget::~WelcomeWidget() { CVLLanguageManager::getInstance()->removeListener(this); }

QUrl WelcomeWidget::registerUrl() { return QUrl(QStringLiteral("https://www.velmora.com/register")); }

void WelcomeWidget::activate() { Focuser(this).focus(); }

// Join comes before login, as on the page from top to bottom, not in the order of the members.
QVector<QAbstractButton*> WelcomeWidget::buttons() { return {m_pJoinMeetingBtn, m_pLoginBtn}; }

void WelcomeWidget::onLanguageChanged() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    m_pLoginBtn->setText(lang->text(QStringLiteral("VL10367"), QStringLiteral("登录")));
    m_pJoinMeetingBtn->setText(lang->text(QStringLiteral("VL10156"), QStringLiteral("加入会议")));
    m_pRegisterLabel->setText(lang->text(QStringLiteral("VL10329"), QStringLiteral("注册")));
}
