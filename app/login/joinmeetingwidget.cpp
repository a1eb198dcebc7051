/*
 * Collects a room number and a name and turns them into a join request. Each text change runs
 * through the textChanged handlers, which cut the name to its byte limit and enable the Join
 * button only when canJoin accepts both fields. A click, Enter or fillAndJoin all go through that
 * button to join(), which emits startLoading and then the request on VLSignaler; the join response
 * there emits endLoading.
 */
#include "login/joinmeetingwidget.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>

#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "login/welcomeconfig.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"
#include "widgetkit/focuser.h"
#include "widgets/cclicklabel.h"
#include "widgets/regexpvalidatorwithtips.h"

// Words of underscores, ASCII letters and digits and CJK ideographs joined by
// single spaces, with at most one leading and one trailing space. Written
// without nested repetition, which backtracks exponentially on a long name
// followed by a refused character.
const char* const JoinMeetingWidget::kNumberPattern = "\\b[0-9]{8}\\b";
// One pass of the group takes an optional space and one word character, so a text can match in
// only one way. "a b" passes, "a  b" with two spaces does not, and an empty text matches.
const char* const JoinMeetingWidget::kNamePattern = "( ?[_0-9a-zA-Z\\x4E00-\\x9FA5])* ?";

// Members are initialised in the order the class declares them, not in the order listed here. The
// validators take the line edits as parents, so both edits have to be declared before them.
JoinMeetingWidget::JoinMeetingWidget(QWidget* parent)
    : IWelcomeWidget(parent),
      m_pJoinBtn(new QPushButton(this)),
      m_pRoomId(new QLineEdit(this)),
      m_pUsername(new QLineEdit(this)),
      m_pBackLabel(new CClickLabel(this)),
      m_pNumberValidator(new RegExpValidatorWithTips(QRegExp(QString::fromLatin1(kNumberPattern)), m_pRoomId)),
      m_pNameValidator(new RegExpValidatorWithTips(QRegExp(QString::fromLatin1(kNamePattern)), m_pUsername)) {
    setObjectName(QStringLiteral("JoinMeetingWidget"));
    resize(460, 250);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pJoinBtn->setObjectName(QStringLiteral("joinBtn"));
    m_pJoinBtn->setGeometry(250, 177, 180, 32);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo_joinmeeting"));
    logo->setGeometry(30, 86, 170, 42);
    logo->setLayoutDirection(Qt::LeftToRight);
    logo->setAlignment(Qt::AlignCenter);
    m_pRoomId->setObjectName(QStringLiteral("roomId"));
    m_pRoomId->setGeometry(250, 69, 180, 32);
    m_pRoomId->setContextMenuPolicy(Qt::NoContextMenu);
    m_pRoomId->setMaxLength(20);
    m_pUsername->setObjectName(QStringLiteral("username"));
    m_pUsername->setGeometry(250, 117, 180, 32);
    m_pUsername->setContextMenuPolicy(Qt::NoContextMenu);
    // This limit counts UTF-16 units, not bytes: 60 Chinese characters take 180 bytes in UTF-8,
    // hence the separate cut in OnUsernameChanged.
    m_pUsername->setMaxLength(60);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(220, 65, 1, 80);
    line->setMinimumSize(1, 80);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_pBackLabel->setObjectName(QStringLiteral("mac_back_lbl"));
    m_pBackLabel->setGeometry(10, 0, 35, 20);
    m_pBackLabel->setFixedSize(35, 20);

    m_pJoinBtn->setEnabled(false);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Validators restrict what is typed, while setText bypasses them, so canJoin tests the number
    // again.
    m_pRoomId->setValidator(m_pNumberValidator);
    m_pUsername->setValidator(m_pNameValidator);
    // Slots run in the order they were connected, so an overlong name is cut before the button
    // state is worked out from it.
    connect(m_pUsername, &QLineEdit::textChanged, this, &JoinMeetingWidget::OnUsernameChanged);
    connect(m_pRoomId, &QLineEdit::textChanged, this, [this] {
        updateJoinButton();
        updateTips();
    });
    connect(m_pUsername, &QLineEdit::textChanged, this, [this] { updateJoinButton(); });
    connect(m_pJoinBtn, &QPushButton::clicked, this, &JoinMeetingWidget::join);
    connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse, this,
            &JoinMeetingWidget::slot_meeting_joinResponse);
    m_pBackLabel->hide();
    onLanguageChanged();
    // Paired with removeListener in the destructor, so that the language manager does not keep a
    // destroyed page.
    CVLLanguageManager::getInstance()->addListener(this);
}

JoinMeetingWidget::~JoinMeetingWidget() { CVLLanguageManager::getInstance()->removeListener(this); }

// Returns the longest prefix that fits maxBytes in UTF-8 without splitting a surrogate pair.
QString JoinMeetingWidget::cutToUtf8Bytes(const QString& text, int maxBytes) {
    if (text.toUtf8().size() <= maxBytes) return text;
    auto fits = [&](int n) { return text.left(n).toUtf8().size() <= maxBytes; };
    // Halve until the prefix fits, then grow by one unit at a time. Ten Chinese characters of 3
    // bytes with a limit of 10: n goes 10, 5, 2, then up to 3 (9 bytes), since 4 would need 12.
    int n = text.size();
    while (n > 0 && !fits(n)) n /= 2;
    while (n < text.size() && fits(n + 1)) ++n;
    // A character outside the basic plane takes two units; if the cut falls between them, the
    // first half is dropped too.
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

bool JoinMeetingWidget::canJoin(const QString& number, const QString& name) {
    // exactMatch covers the whole text, so "12345678" passes while seven digits or a leading space
    // fail.
    return QRegExp(QString::fromLatin1(kNumberPattern)).exactMatch(number) && !name.isEmpty();
}

void JoinMeetingWidget::OnUsernameChanged(QString qstrText) {
    const QString cut = cutToUtf8Bytes(qstrText, kMaxNameBytes);
    // The cut is a prefix, so equal sizes mean equal texts. setText emits textChanged again, and
    // that second pass finds a fitting name and stops the recursion.
    if (cut.size() != qstrText.size()) m_pUsername->setText(cut);
}

// A disabled Join button says what it waits for.
void JoinMeetingWidget::updateJoinButton() {
    const bool ready = canJoin(m_pRoomId->text(), m_pUsername->text());
    m_pJoinBtn->setEnabled(ready);
    m_pJoinBtn->setToolTip(ready ? QString()
                                 : CVLLanguageManager::getInstance()->text(
                                       QStringLiteral("VL90001"), QStringLiteral("请输入8位数字的会议室号和你的名称")));
}

void JoinMeetingWidget::updateTips() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    // Only the length is looked at: at 8 characters the tip is cleared, at any other length it is
    // set again.
    m_pNumberValidator->setTips(m_pRoomId->text().size() == 8
                                    ? QString()
                                    : lang->text(QStringLiteral("VL10173"), QStringLiteral("只能包含数字")));
    m_pNameValidator->setTips(lang->text(QStringLiteral("VL10542"), QStringLiteral("只能包含数字，字符和下划线")));
}

void JoinMeetingWidget::fillAndJoin(const QString& number, const QString& name) {
    m_pRoomId->setText(number);
    m_pUsername->setText(name);
    // Both setText calls update the button synchronously, so it is already enabled or disabled
    // here; with invalid values the click does nothing.
    m_pJoinBtn->click();
}

void JoinMeetingWidget::setBackVisible(bool visible) { m_pBackLabel->setVisible(visible); }

void JoinMeetingWidget::activate() {
    Focuser(this).focus();
    // Saved values come first: a room number other than 0 and the first nickname. Without a
    // nickname or a configuration, a signed-in user's display name is used; if there is none
    // either, the name field keeps its text.
    if (IConfConfig* cfg = WelcomeConfig::config()) {
        LoginParam login;
        cfg->ReadLoginParam(login);
        if (login.LoginRoomID != 0) m_pRoomId->setText(QString::number(login.LoginRoomID));
        if (!login.NickName.empty()) {
            m_pUsername->setText(GuiCommon::wstringToQString(login.NickName.front()));
        } else if (LoginUserMgr* users = LoginUserMgr::getInstance()) {
            if (users->isLogin()) m_pUsername->setText(users->loginUser()->displayName());
        }
    } else if (LoginUserMgr* users = LoginUserMgr::getInstance()) {
        if (users->isLogin()) m_pUsername->setText(users->loginUser()->displayName());
    }
    // setText leaves the cursor at the end; moving it to 0 shows the start of a long text.
    m_pRoomId->setCursorPosition(0);
    m_pUsername->setCursorPosition(0);
    m_pRoomId->setFocus();
}

void JoinMeetingWidget::defaultAction() { m_pJoinBtn->click(); }

QVector<QAbstractButton*> JoinMeetingWidget::buttons() { return {m_pJoinBtn}; }

QString JoinMeetingWidget::number() const { return m_pRoomId->text(); }

QString JoinMeetingWidget::name() const { return m_pUsername->text(); }

// Any response ends the loading state, whatever its result.
void JoinMeetingWidget::slot_meeting_joinResponse(MeetingResponse) { emit endLoading(); }

void JoinMeetingWidget::join() {
    // The button is enabled only for valid inputs; a programmatic click on a
    // disabled button does nothing, this guards any other caller.
    if (!canJoin(m_pRoomId->text(), m_pUsername->text())) return;
    // Emitted before the request, because a directly connected receiver may answer within that
    // emit and endLoading must not come first.
    emit startLoading();
    bool ok = false;
    // Eight digits are at most 99999999 and fit an int. Leading zeros vanish: "00123456" is sent
    // as 123456.
    const int number = m_pRoomId->text().trimmed().toInt(&ok);
    MeetingRequest request(ok ? number : 0, m_pUsername->text(), QString());
    emit VLSignaler::getInstance()->sig_meeting_joinRequest(request);
}

void JoinMeetingWidget::onLanguageChanged() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    m_pBackLabel->setText(lang->text(QStringLiteral("VL10016"), QStringLiteral("返回")));
    m_pJoinBtn->setText(lang->text(QStringLiteral("VL10154"), QStringLiteral("加入")));
    m_pRoomId->setPlaceholderText(lang->text(QStringLiteral("VL10450"), QStringLiteral("请输入会议室号")));
    m_pUsername->setPlaceholderText(lang->text(QStringLiteral("VL10452"), QStringLiteral("请输入你的名称")));
    // Tips and the button's tooltip hold translated text too, so both are rebuilt from the current
    // field contents.
    updateTips();
    updateJoinButton();
}
