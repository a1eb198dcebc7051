/*
 * Holds one account's values in a private struct and announces changes to them. Each setter stores
 * the new value before it emits, so a slot that reads back through the getter sees the new value.
 * Assignment runs through the same setters, so listeners connected to the target stay connected
 * while the account's values are replaced under them.
 */
#include "shell/loginuser.h"

struct LoginUser::Data {
    qulonglong userId = 0;
    QString email;
    QString displayName;
    QString keyCode;
    QString password;
    QString headColor = QStringLiteral("#000000");
    QString ucKeyCode;
};

LoginUser::LoginUser(QObject* parent) : QObject(parent), m_d(new Data) {}

// QObject itself cannot be copied, so the base is built afresh: the copy has no parent, whoever
// makes it owns it, and the source's connections do not carry over.
LoginUser::LoginUser(const LoginUser& other) : QObject(nullptr), m_d(new Data(*other.m_d)) {}

// The fields change one at a time, user id first, so a slot on userIdChanged still reads the
// previous e-mail, name and password.
LoginUser& LoginUser::operator=(const LoginUser& other) {
    if (&other == this) return *this;
    setUserId(other.userId());
    setEmail(other.email());
    setKeyCode(other.keyCode());
    setDisplayName(other.displayName());
    setPassword(other.password());
    setHeadColor(other.headColor());
    setUcKeyCode(other.ucKeyCode());
    return *this;
}

// Defined here, where Data is complete; the header only declares it, and unique_ptr needs the full
// type to delete it.
LoginUser::~LoginUser() = default;

qulonglong LoginUser::userId() const { return m_d->userId; }
QString LoginUser::email() const { return m_d->email; }
QString LoginUser::displayName() const { return m_d->displayName; }
QString LoginUser::keyCode() const { return m_d->keyCode; }
QString LoginUser::password() const { return m_d->password; }
QString LoginUser::headColor() const { return m_d->headColor; }
QString LoginUser::ucKeyCode() const { return m_d->ucKeyCode; }

void LoginUser::setUserId(qulonglong userId) {
    if (m_d->userId == userId) return;
    m_d->userId = userId;
    emit userIdChanged(userId);
}

void LoginUser::setEmail(const QString& email) {
    if (m_d->email == email) return;
    m_d->email = email;
    emit emailChanged(email);
}

void LoginUser::setDisplayName(const QString& displayName) {
    if (m_d->displayName == displayName) return;
    m_d->displayName = displayName;
    emit displayNameChanged(displayName);
}

void LoginUser::setKeyCode(const QString& keyCode) {
    if (m_d->keyCode == keyCode) return;
    m_d->keyCode = keyCode;
    emit keyCodeChanged();
}

// There is no comparison here, so storing the same text again, or clearing an already empty
// password, still emits.
void LoginUser::setPassword(const QString& password) {
    m_d->password = password;
    emit passwordChanged();
}

void LoginUser::setHeadColor(const QString& headColor) {
    if (m_d->headColor == headColor) return;
    m_d->headColor = headColor;
    emit headColorChanged(headColor);
}

void LoginUser::setUcKeyCode(const QString& ucKeyCode) {
    if (m_d->ucKeyCode == ucKeyCode) return;
    m_d->ucKeyCode = ucKeyCode;
    emit ucKeyCodeChanged();
}
