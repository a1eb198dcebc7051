// The signed-in user's id and the two key pairs of the authorised requests
// (client "/cli/" pair, user-centre "/uc/" pair). One process-wide instance,
// made and destroyed on the UI thread around all REST activity; every field is
// read and written under one mutex, from any thread.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>

class UcHttpApiKeyMgr : public QObject {
    Q_OBJECT
public:
    struct KeyPair {
        QString keyCode;
        QString privateAuth;
    };

    static UcHttpApiKeyMgr* createInstance();
    static UcHttpApiKeyMgr* getInstance();
    static void destroyInstance();

    // Where cryptoAuth inserts the user digest (pos1) and the time key (pos2)
    // in the key-code digest; false, leaving them, unless 0 <= pos1 < pos2 <= 40.
    static bool setCryptoAuthPositions(int pos1, int pos2);
    // The PrivateAuth value; empty when the id is 0 or a text is empty.
    static QString cryptoAuth(qint64 userId, const QString& keyCode, const QString& timeKey);
    // True when the text holds a control character (never sent in a header).
    static bool hasControlCharacter(const QString& text);

    qint64 userId() const;
    void setUserId(qint64 userId);
    // Both halves of a pair are set together; a text holding a control
    // character is refused (false) and nothing changes.
    bool setKeyPair(const QString& keyCode, const QString& privateAuth);
    bool setUcKeyPair(const QString& keyCode, const QString& privateAuth);
    KeyPair keyPair() const;
    KeyPair ucKeyPair() const;

    QString keyCode() const;
    QString privateAuth() const;
    QString ucKeyCode() const;
    QString ucPrivateAuth() const;
    bool setKeyCode(const QString& keyCode);
    bool setPrivateAuth(const QString& privateAuth);
    bool setUcKeyCode(const QString& keyCode);
    bool setUcPrivateAuth(const QString& privateAuth);

    void reset();

private:
    explicit UcHttpApiKeyMgr(QObject* parent = nullptr);
    ~UcHttpApiKeyMgr() override;
    friend struct std::default_delete<UcHttpApiKeyMgr>;

    mutable QMutex m_mutex;
    qint64 m_userId = 0;
    KeyPair m_pair;
    KeyPair m_ucPair;
};
