/*
 * Keeps the signed-in user id and two independent key pairs for the whole process, and derives the
 * PrivateAuth value from user id, key code and time key. Each object's fields are guarded by its
 * mutex, but the instance pointer is not: creating and destroying the instance must not overlap
 * with its use on other threads. getInstance gives null before createInstance and after
 * destroyInstance.
 */
#include "rest/uchttpapikeymgr.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <atomic>

#include "config/configrecords.h"

namespace {

std::unique_ptr<UcHttpApiKeyMgr> g_instance;
std::atomic<int> g_pos1{kDefaultCryptoAuthPos1};
std::atomic<int> g_pos2{kDefaultCryptoAuthPos2};

}  // namespace

UcHttpApiKeyMgr::UcHttpApiKeyMgr(QObject* parent) : QObject(parent) {}

UcHttpApiKeyMgr::~UcHttpApiKeyMgr() = default;

UcHttpApiKeyMgr* UcHttpApiKeyMgr::createInstance() {
    if (!g_instance) g_instance.reset(new UcHttpApiKeyMgr());
    return g_instance.get();
}

UcHttpApiKeyMgr* UcHttpApiKeyMgr::getInstance() { return g_instance.get(); }

void UcHttpApiKeyMgr::destroyInstance() { g_instance.reset(); }

bool UcHttpApiKeyMgr::setCryptoAuthPositions(int pos1, int pos2) {
    // The positions cut the 40 hex digits of a SHA-1 digest, so they must satisfy 0 <= pos1 < pos2
    // <= 40. A refused pair leaves the current positions unchanged.
    if (pos1 < 0 || pos1 >= pos2 || pos2 > 40) return false;
    g_pos1 = pos1;
    g_pos2 = pos2;
    return true;
}

QString UcHttpApiKeyMgr::cryptoAuth(qint64 userId, const QString& keyCode, const QString& timeKey) {
    if (userId == 0 || keyCode.isEmpty() || timeKey.isEmpty()) return QString();
    const QString a =
        QString::fromLatin1(QCryptographicHash::hash(keyCode.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    const QString t = timeKey.toUpper();
    // Hashes the decimal text of the id, so 42 is hashed as the two characters "42".
    const QString m = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(userId), QCryptographicHash::Md5).toHex().toUpper());
    const int p1 = g_pos1.load();
    const int p2 = g_pos2.load();
    // With positions 8 and 24, this joins 8 digest digits, the 32 MD5 digits, 16 more digest
    // digits, the time key and the last 16 digest digits. A 10-character time key makes 82
    // characters, which become 112 in Base64.
    const QString joined = a.left(p1) + m + a.mid(p1, p2 - p1) + t + a.mid(p2);
    return QString::fromLatin1(joined.toUtf8().toBase64());
}

bool UcHttpApiKeyMgr::hasControlCharacter(const QString& text) {
    for (QChar c : text) {
        // The category test adds the range 0x80 to 0x9f, such as U+0085, to the ASCII controls. An
        // ordinary space passes.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) return true;
    }
    return false;
}

qint64 UcHttpApiKeyMgr::userId() const {
    QMutexLocker locker(&m_mutex);
    return m_userId;
}

void UcHttpApiKeyMgr::setUserId(qint64 userId) {
    QMutexLocker locker(&m_mutex);
    m_userId = userId;
}

// Both values are checked before either is stored, so a refusal leaves the old pair whole.
bool UcHttpApiKeyMgr::setKeyPair(const QString& keyCode, const QString& privateAuth) {
    if (hasControlCharacter(keyCode) || hasControlCharacter(privateAuth)) return false;
    QMutexLocker locker(&m_mutex);
    m_pair = {keyCode, privateAuth};
    return true;
}

bool UcHttpApiKeyMgr::setUcKeyPair(const QString& keyCode, const QString& privateAuth) {
    if (hasControlCharacter(keyCode) || hasControlCharacter(privateAuth)) return false;
    QMutexLocker locker(&m_mutex);
    m_ucPair = {keyCode, privateAuth};
    return true;
}

UcHttpApiKeyMgr::KeyPair UcHttpApiKeyMgr::keyPair() const {
    QMutexLocker locker(&m_mutex);
    return m_pair;
}

UcHttpApiKeyMgr::KeyPair UcHttpApiKeyMgr::ucKeyPair() const {
    QMutexLocker locker(&m_mutex);
    return m_ucPair;
}

// Calling this and privateAuth() one after the other can straddle a renewal and mix two pairs;
// keyPair() reads both under one lock.
QString UcHttpApiKeyMgr::keyCode() const { return keyPair().keyCode; }
QString UcHttpApiKeyMgr::privateAuth() const { return keyPair().privateAuth; }
QString UcHttpApiKeyMgr::ucKeyCode() const { return ucKeyPair().keyCode; }
QString UcHttpApiKeyMgr::ucPrivateAuth() const { return ucKeyPair().privateAuth; }

// Replaces one half only, so until setPrivateAuth follows, readers see the new key code beside the
// old PrivateAuth.
bool UcHttpApiKeyMgr::setKeyCode(const QString& keyCode) {
    if (hasControlCharacter(keyCode)) return false;
    QMutexLocker locker(&m_mutex);
    m_pair.keyCode = keyCode;
    return true;
}

bool UcHttpApiKeyMgr::setPrivateAuth(const QString& privateAuth) {
    if (hasControlCharacter(privateAuth)) return false;
    QMutexLocker locker(&m_mutex);
    m_pair.privateAuth = privateAuth;
    return true;
}

bool UcHttpApiKeyMgr::setUcKeyCode(const QString& keyCode) {
    if (hasControlCharacter(keyCode)) return false;
    QMutexLocker locker(&m_mutex);
    m_ucPair.keyCode = keyCode;
    return true;
}

bool UcHttpApiKeyMgr::setUcPrivateAuth(const QString& privateAuth) {
    if (hasControlCharacter(privateAuth)) return false;
    QMutexLocker locker(&m_mutex);
    m_ucPair.privateAuth = privateAuth;
    return true;
}

// Clears the id and both pairs under one lock, so no reader sees a half-cleared state. The
// cryptoAuth positions are kept.
void UcHttpApiKeyMgr::reset() {
    QMutexLocker locker(&m_mutex);
    m_userId = 0;
    m_pair = KeyPair();
    m_ucPair = KeyPair();
}
