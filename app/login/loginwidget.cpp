/*
 * Builds the login page, with provider buttons on the left and e-mail, password and links on the
 * right, and turns clicks into sign-in requests. The fields are filled from the saved login record
 * on activate() or autoLogin(), and their change signals keep the login button in step. A password
 * sign-in goes to the LoginImpl object, while a provider sign-in only hides the host window and
 * announces a status change. The record is read afresh from the config on each use, so the page
 * keeps no copy of it.
 */
#include "login/loginwidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "login/loginimpl.h"
#include "login/welcomeconfig.h"
#include "login/welcomelinks.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/vlsignaler.h"
#include "widgetkit/focuser.h"
#include "widgets/cclicklabel.h"

namespace {

// Counted in UTF-16 units, as QString does, so a character outside the basic plane takes two.
constexpr int kMaxAccountLength = 128;

QFrame* VerticalLine(QWidget* parent, const char* name, int y) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(220, y, 1, 30);
    line->setMinimumSize(1, 30);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

LoginWidget::LoginWidget(QWidget* parent)
    : IWelcomeWidget(parent),
      m_pForgetPwdLabel(new CClickLabel(this)),
      m_pGoogleBtn(new QPushButton(this)),
      m_pFacebookBtn(new QPushButton(this)),
      m_pUsername(new QLineEdit(this)),
      m_pPassword(new QLineEdit(this)),
      m_pRememberPwd(new QCheckBox(this)),
      m_pLoginBtn(new QPushButton(this)),
      m_pRegisterLabel(new CClickLabel(this)),
      m_pOrLabel(new QLabel(this)),
      m_pGoogleLabel(new QLabel(this)),
      m_pFacebookLabel(new QLabel(this)),
      m_pBackLabel(new CClickLabel(this)) {
    setObjectName(QStringLiteral("LoginWidget"));
    resize(460, 250);
    m_pForgetPwdLabel->setObjectName(QStringLiteral("login_forgetPwdLabel"));
    m_pForgetPwdLabel->setGeometry(250, 217, 180, 20);
    // ClickFocus keeps the links and the provider buttons out of the Tab chain, which runs from
    // user name to password, check box and login button.
    m_pForgetPwdLabel->setFocusPolicy(Qt::ClickFocus);
    m_pForgetPwdLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pGoogleBtn->setObjectName(QStringLiteral("login_loginByGgBtn"));
    m_pGoogleBtn->setGeometry(60, 117, 135, 28);
    m_pGoogleBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pGoogleBtn->setMaximumHeight(30);
    m_pGoogleBtn->setFocusPolicy(Qt::ClickFocus);
    m_pGoogleBtn->setLayoutDirection(Qt::RightToLeft);
    m_pFacebookBtn->setObjectName(QStringLiteral("login_loginByFbBtn"));
    m_pFacebookBtn->setGeometry(60, 73, 135, 28);
    m_pFacebookBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pFacebookBtn->setMaximumSize(789, 30);
    m_pFacebookBtn->setFocusPolicy(Qt::ClickFocus);
    m_pFacebookBtn->setLayoutDirection(Qt::RightToLeft);
    m_pUsername->setObjectName(QStringLiteral("login_username"));
    m_pUsername->setGeometry(250, 69, 180, 32);
    m_pUsername->setMaximumHeight(35);
    m_pUsername->setContextMenuPolicy(Qt::NoContextMenu);
    m_pPassword->setObjectName(QStringLiteral("login_password"));
    m_pPassword->setGeometry(250, 117, 180, 32);
    m_pPassword->setMaximumHeight(35);
    m_pPassword->setContextMenuPolicy(Qt::NoContextMenu);
    m_pRememberPwd->setObjectName(QStringLiteral("login_rememberPwd"));
    m_pRememberPwd->setGeometry(250, 153, 200, 17);
    m_pRememberPwd->setMaximumHeight(30);
    m_pLoginBtn->setObjectName(QStringLiteral("login_loginBtn"));
    m_pLoginBtn->setGeometry(250, 177, 180, 32);
    m_pLoginBtn->setMaximumHeight(35);
    m_pRegisterLabel->setObjectName(QStringLiteral("login_registerLabel"));
    m_pRegisterLabel->setGeometry(30, 217, 100, 20);
    m_pRegisterLabel->setFocusPolicy(Qt::ClickFocus);
    m_pRegisterLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    VerticalLine(this, "line", 65);
    VerticalLine(this, "line_2", 113);
    // Fills the gap in the divider: the upper line covers y 65 to 95, this label 95 to 113, and
    // the lower line starts at 113.
    m_pOrLabel->setObjectName(QStringLiteral("login_label_or"));
    m_pOrLabel->setGeometry(195, 95, 50, 18);
    m_pOrLabel->setAlignment(Qt::AlignCenter);
    m_pGoogleLabel->setObjectName(QStringLiteral("login_googleLabel"));
    // Starts at x 30 and is 30 wide, so it ends where the Google button begins; the two look like
    // one control, and eventFilter() passes the button's events on to the label.
    m_pGoogleLabel->setGeometry(30, 117, 30, 28);
    m_pGoogleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pFacebookLabel->setObjectName(QStringLiteral("login_facebookLabel"));
    m_pFacebookLabel->setGeometry(30, 73, 30, 28);
    m_pFacebookLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pBackLabel->setObjectName(QStringLiteral("mac_back_lbl"));
    m_pBackLabel->setGeometry(10, 0, 35, 20);
    m_pBackLabel->setFixedSize(35, 20);

    // Shows tool tips even while the window is inactive; updateOmsLinks() uses one to explain a
    // greyed link.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pRegisterLabel->setCursor(Qt::PointingHandCursor);
    m_pForgetPwdLabel->setCursor(Qt::PointingHandCursor);
    // textChanged also fires for setText(), so fields filled by code update the login button just
    // as typing does.
    connect(m_pUsername, &QLineEdit::textChanged, this, &LoginWidget::onUsernameChanged);
    connect(m_pPassword, &QLineEdit::textChanged, this, [this] { updateLoginButton(); });
    connect(m_pRegisterLabel, &CClickLabel::clicked, this, [this] { openOmsPage(true); });
    connect(m_pForgetPwdLabel, &CClickLabel::clicked, this, [this] { openOmsPage(false); });
    connect(m_pLoginBtn, &QPushButton::clicked, this, [this] {
        // Has to come before login(), which can respond at once when the input is rejected; the
        // other way round, loading would start after its own end.
        emit startLoading();
        if (m_pLoginImpl != nullptr) m_pLoginImpl->login(m_pUsername->text(), m_pPassword->text());
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so ticking the box from activate()
    // or autoLogin() does not write to the record.
    connect(m_pRememberPwd, &QCheckBox::clicked, this, &LoginWidget::onRememberClicked);
    connect(m_pGoogleBtn, &QPushButton::clicked, this, [this] { startThirdLogin(true); });
    connect(m_pFacebookBtn, &QPushButton::clicked, this, [this] { startThirdLogin(false); });
    setTabOrder(m_pUsername, m_pPassword);
    setTabOrder(m_pPassword, m_pRememberPwd);
    setTabOrder(m_pRememberPwd, m_pLoginBtn);
    updateLoginButton();
    m_pBackLabel->hide();
    onLanguageChanged();
    // Registered last, when the labels and buttons that onLanguageChanged() sets exist. The
    // destructor removes the listener, or the manager would keep a pointer to a deleted page.
    CVLLanguageManager::getInstance()->addListener(this);
}

LoginWidget::~LoginWidget() { CVLLanguageManager::getInstance()->removeListener(this); }

bool LoginWidget::updateLoginButton() {
    const bool enabled = !m_pUsername->text().isEmpty() && !m_pPassword->text().isEmpty();
    m_pLoginBtn->setEnabled(enabled);
    return enabled;
}

void LoginWidget::onUsernameChanged(const QString& text) {
    // Pasted text can be too long. Of 130 units the first 128 stay, or 127 if the cut would split
    // a surrogate pair. setText() then calls this slot again with the short text, and that inner
    // call updates the button, hence the return.
    if (text.size() > kMaxAccountLength) {
        QString cut = text.left(kMaxAccountLength);
        // Never leave half of a surrogate pair behind.
        if (cut.at(cut.size() - 1).isHighSurrogate()) cut.chop(1);
        m_pUsername->setText(cut);
        return;
    }
    updateLoginButton();
}

bool LoginWidget::init() {
    // Removing a filter that is not installed does nothing, so init() can run repeatedly and still
    // leave one filter on each button.
    m_pGoogleBtn->removeEventFilter(this);
    m_pFacebookBtn->removeEventFilter(this);
    m_pGoogleBtn->installEventFilter(this);
    m_pFacebookBtn->installEventFilter(this);
    return true;
}

void LoginWidget::activate() {
    Focuser(this).focus();
    if (IConfConfig* cfg = WelcomeConfig::config()) {
        LoginParam login;
        cfg->ReadLoginParam(login);
        if (login.AccountType == 1) {
            m_pUsername->setText(login.UserName.empty() ? QString()
                                                        : GuiCommon::wstringToQString(login.UserName.front()));
            // Reset first, so that nothing from an earlier visit remains. The record can hold a
            // password for the current run without SavePwd, which is why the flag decides whether
            // it is shown.
            m_pRememberPwd->setChecked(false);
            m_pPassword->clear();
            if (login.SavePwd != 0) {
                m_pRememberPwd->setChecked(true);
                m_pPassword->setText(QString::fromUtf8(login.UserPwd.c_str()));
            }
        }
    }
    m_pUsername->setFocus();
    updateOmsLinks();
}

void LoginWidget::updateOmsLinks() {
    OldOmsUrlConfig urls;
    if (IConfConfig* cfg = WelcomeConfig::config()) cfg->ReadOmsUrl(urls);
    // A link without an address is greyed out and says why, rather than
    // taking a click that does nothing.
    const QString none =
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL90751"), QString::fromUtf8("未配置此页面的地址。"));
    // Both states are set in full each time, so a link comes back to life once its address is
    // configured and the page is activated again.
    for (auto link : {std::make_pair(m_pRegisterLabel, urls.SignUp.empty()),
                      std::make_pair(m_pForgetPwdLabel, urls.ForgotPwd.empty())}) {
        link.first->setEnabled(!link.second);
        link.first->setToolTip(link.second ? none : QString());
        link.first->setCursor(link.second ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
}

// Leaves the decision whether to sign in automatically to the caller: AutoLogin is not checked
// here. Filling the fields enables the login button, and click() then takes the same path as a
// user's click. With SavePwd at 0 the password comes back empty, the button stays disabled and
// click() does nothing.
void LoginWidget::autoLogin() {
    IConfConfig* cfg = WelcomeConfig::config();
    if (cfg == nullptr) return;
    LoginParam login;
    cfg->ReadLoginParam(login);
    if (login.AccountType == 1) {
        if (m_pLoginImpl == nullptr) return;
        const QPair<QString, QString> account = m_pLoginImpl->lastLoginAccount();
        m_pUsername->setText(account.first);
        m_pPassword->setText(account.second);
        m_pRememberPwd->setChecked(login.SavePwd != 0);
        m_pLoginBtn->click();
    } else if (login.AccountType == 2 || login.AccountType == 3) {
        // The provider's digest is never kept: sign in through its page again.
        startThirdLogin(login.AccountType == 2);
    }
}

// A disabled button ignores click(), so nothing is sent while a field is empty.
void LoginWidget::defaultAction() { m_pLoginBtn->click(); }

QVector<QAbstractButton*> LoginWidget::buttons() { return {m_pLoginBtn, m_pFacebookBtn, m_pGoogleBtn}; }

bool LoginWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pGoogleBtn) {
        // sendEvent() delivers at once and does not take over the event, so the same object can go
        // on to the base class, whose return value decides whether the button gets it.
        QCoreApplication::sendEvent(m_pGoogleLabel, event);
    } else if (watched == m_pFacebookBtn) {
        QCoreApplication::sendEvent(m_pFacebookLabel, event);
    }
    return IWelcomeWidget::eventFilter(watched, event);
}

// Ticking the box also turns on automatic login. The password is not stored here; that happens in
// saveLoginAccount() when the user signs in.
void LoginWidget::onRememberClicked(bool checked) {
    IConfConfig* cfg = WelcomeConfig::config();
    if (cfg == nullptr) return;
    LoginParam login;
    cfg->ReadLoginParam(login);
    login.SavePwd = checked ? 1 : 0;
    if (checked) login.AutoLogin = 1;
    login.IsNeedMD5Encode = 1;
    cfg->WriteLoginParam(login);
}

void LoginWidget::openOmsPage(bool signUp) {
    IConfConfig* cfg = WelcomeConfig::config();
    if (cfg == nullptr) return;
    OldOmsUrlConfig urls;
    // Read again at the click, so the page opens with the address configured now, not the one seen
    // when the link was last enabled.
    cfg->ReadOmsUrl(urls);
    const std::string& address = signUp ? urls.SignUp : urls.ForgotPwd;
    if (address.empty()) return;
    WelcomeLinks::openOrSay(QUrl(QString::fromStdString(address)), this);
}

// Exactly one of the two flags is set. The sign-in itself is left to whoever handles the status
// change, so the login object is not called here.
void LoginWidget::startThirdLogin(bool google) {
    if (QWidget* host = hostWindow()) host->hide();
    StatusChange sc(UiThirdLogin);
    sc.googleLogin = google;
    sc.facebookLogin = !google;
    emit VLSignaler::getInstance()->sig_ui_statusChange(sc);
}

// Called by the constructor for the first texts and by the language manager after a switch, so a
// new visible text belongs here and not in the constructor.
void LoginWidget::onLanguageChanged() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    m_pBackLabel->setText(lang->text(QStringLiteral("VL10016"), QStringLiteral("返回")));
    m_pGoogleBtn->setText(lang->text(QStringLiteral("VL10486"), QStringLiteral("通过Google登录")));
    m_pFacebookBtn->setText(lang->text(QStringLiteral("VL10485"), QStringLiteral("通过Facebook登录")));
    m_pOrLabel->setText(lang->text(QStringLiteral("VL10243"), QStringLiteral("或")));
    m_pUsername->setPlaceholderText(lang->text(QStringLiteral("VL10454"), QStringLiteral("请输入你的邮箱")));
    m_pPassword->setPlaceholderText(lang->text(QStringLiteral("VL10453"), QStringLiteral("请输入你的密码")));
    m_pRememberPwd->setText(lang->text(QStringLiteral("VL10426"), QStringLiteral("记住密码")));
    m_pLoginBtn->setText(lang->text(QStringLiteral("VL10367"), QStringLiteral("登录")));
    m_pForgetPwdLabel->setText(lang->text(QStringLiteral("VL10232"), QStringLiteral("忘记密码？")));
    m_pRegisterLabel->setText(lang->text(QStringLiteral("VL10329"), QStringLiteral("注册")));
}
