// OAuth endpoints of one contact service for QML pages. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Kept opaque here, so its fields can change without recompiling the users of this header.
class ThirdContactsConfigPrivate;

// One service's texts as QML properties, with a request header beside the endpoints. A new
// property needs its getter, setter and signal here, a field in the private data and a line in the
// assignment path.
class ThirdContactsConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString redirectUrl READ redirectUrl WRITE setRedirectUrl NOTIFY redirectUrlChanged)
    Q_PROPERTY(QString oauthUrl READ oauthUrl WRITE setOauthUrl NOTIFY oauthUrlChanged)
    Q_PROPERTY(QString tokenUrl READ tokenUrl WRITE setTokenUrl NOTIFY tokenUrlChanged)
    Q_PROPERTY(QString resultUrl READ resultUrl WRITE setResultUrl NOTIFY resultUrlChanged)
    Q_PROPERTY(QString resultRequestHeader READ resultRequestHeader WRITE setResultRequestHeader NOTIFY
                   resultRequestHeaderChanged)

public:
    // Callable without arguments, as QML requires of a type it creates; a parent, when given,
    // deletes the object.
    explicit ThirdContactsConfig(QObject* parent = nullptr);
    // A free-standing copy of the values (no parent).
    ThirdContactsConfig(const ThirdContactsConfig& other);
    // Goes through the setters, so changed values are announced.
    ThirdContactsConfig& operator=(const ThirdContactsConfig& other);
    ~ThirdContactsConfig() override;

    QString name() const;
    // Compares first: writing "A" over "A" is silent, while writing "B" stores it and emits once.
    void setName(const QString& name);
    QString redirectUrl() const;
    void setRedirectUrl(const QString& redirectUrl);
    QString oauthUrl() const;
    void setOauthUrl(const QString& oauthUrl);
    QString tokenUrl() const;
    void setTokenUrl(const QString& tokenUrl);
    QString resultUrl() const;
    void setResultUrl(const QString& resultUrl);
    QString resultRequestHeader() const;
    // Follows the same rule as the endpoint setters, but assignment calls it separately.
    void setResultRequestHeader(const QString& resultRequestHeader);

signals:
    // Emitted after the store, one signal per changed text, so an assignment that alters two texts
    // emits two.
    void nameChanged(QString name);
    void redirectUrlChanged(QString redirectUrl);
    void oauthUrlChanged(QString oauthUrl);
    void tokenUrlChanged(QString tokenUrl);
    void resultUrlChanged(QString resultUrl);
    void resultRequestHeaderChanged(QString resultRequestHeader);

private:
    // Not shared between copies: a later set on one object leaves the other unchanged.
    std::unique_ptr<ThirdContactsConfigPrivate> d;
};
