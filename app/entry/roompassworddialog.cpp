/*
 * Shows a modal password prompt and reports one answer through answered(). OK, Cancel, Escape and
 * the window's close button all lead to answer(), which lets only the first valid one through. The
 * typed text leaves the dialog only as the signal's argument; the field is cleared before the
 * dialog closes. Texts are filled once in the constructor and again on each language change while
 * the dialog is registered as a listener.
 */
#include "entry/roompassworddialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/cvllanguagemanager.h"

namespace {
// Room passwords are short; the field refuses anything longer.
constexpr int kMaxPasswordChars = 64;

QString text(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}
}  // namespace

RoomPasswordDialog::RoomPasswordDialog(int attempt, QWidget* parent)
    : QDialog(parent),
      m_attempt(attempt),
      m_pWrong(new QLabel(this)),
      m_pPrompt(new QLabel(this)),
      m_pPassword(new QLineEdit(this)),
      m_pOk(new QPushButton(this)),
      m_pCancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("RoomPasswordDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // The dialog deletes itself after closing, so a caller must not keep a plain pointer to it
    // past the answer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    m_pWrong->setObjectName(QStringLiteral("roomPasswordWrong"));
    // Attempt 1 hides this label; attempt 2 or later shows it above the prompt.
    m_pWrong->setVisible(attempt > 1);
    m_pWrong->setWordWrap(true);
    m_pPrompt->setObjectName(QStringLiteral("roomPasswordPrompt"));
    m_pPrompt->setWordWrap(true);
    m_pPassword->setObjectName(QStringLiteral("roomPassword"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setContextMenuPolicy(Qt::NoContextMenu);
    m_pPassword->setMaxLength(kMaxPasswordChars);
    m_pPassword->setMinimumWidth(240);
    m_pOk->setObjectName(QStringLiteral("roomPasswordOk"));
    m_pOk->setDefault(true);
    // The field starts empty, and setting it up emits no textChanged, so the button has to be
    // disabled by hand here.
    m_pOk->setEnabled(false);
    m_pCancel->setObjectName(QStringLiteral("roomPasswordCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pWrong);
    layout->addWidget(m_pPrompt);
    layout->addWidget(m_pPassword);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pPassword, &QLineEdit::textChanged, this, [this](const QString& t) { m_pOk->setEnabled(!t.isEmpty()); });
    connect(m_pOk, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { answer(false); });
    // Escape and the window's close button decline.
    connect(this, &QDialog::rejected, this, [this] { answer(false); });
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
    m_pPassword->setFocus();
}

RoomPasswordDialog::~RoomPasswordDialog() { CVLLanguageManager::getInstance()->removeListener(this); }

// Closing a visible QDialog rejects it, which calls this method again with false. Setting
// m_answered before close() makes that inner call return, so an OK is not followed by a decline.
// The password is copied before the field is cleared. Emitting after close() still works because
// deletion on close is deferred to the event loop. OK with an empty field returns without using up
// the answer.
void RoomPasswordDialog::answer(bool given) {
    if (m_answered) return;
    if (given && m_pPassword->text().isEmpty()) return;
    m_answered = true;
    const QString password = given ? m_pPassword->text() : QString();
    m_pPassword->clear();
    close();
    emit answered(given, password);
}

void RoomPasswordDialog::onLanguageChanged() {
    setWindowTitle(text("VL90003", QStringLiteral("会议室密码")));
    m_pWrong->setText(text("VL10088", QStringLiteral("会议室密码错误!")));
    m_pPrompt->setText(text("VL90004", QStringLiteral("此会议需要密码，请输入会议室密码：")));
    m_pOk->setText(text("VL10372", QStringLiteral("确定")));
    m_pCancel->setText(text("VL10170", QStringLiteral("取消")));
}
