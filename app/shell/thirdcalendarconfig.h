// OAuth endpoints of one calendar service for QML pages. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Completed in the source file, so code that needs its members or its size belongs there.
class ThirdCalendarConfigPrivate;

// One service's texts as QML properties. Equal texts are not announced again, so a page may write
// a property back from its own change handler without looping.
class ThirdCalendarConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString redirectUrl READ redirectUrl WRITE setRedirectUrl NOTIFY redirectUrlChanged)
    Q_PROPERTY(QString oauthUrl READ oauthUrl WRITE setOauthUrl NOTIFY oauthUrlChanged)
    Q_PROPERTY(QString tokenUrl READ tokenUrl WRITE setTokenUrl NOTIFY tokenUrlChanged)
    Q_PROPERTY(QString resultUrl READ resultUrl WRITE setResultUrl NOTIFY resultUrlChanged)

public:
    // The default argument lets QML create the object, since registered types are built without
    // arguments.
    explicit ThirdCalendarConfig(QObject* parent = nullptr);
    // A free-standing copy of the values (no parent).
    ThirdCalendarConfig(const ThirdCalendarConfig& other);
    // Goes through the setters, so changed values are announced.
    ThirdCalendarConfig& operator=(const ThirdCalendarConfig& other);
    ~ThirdCalendarConfig() override;

    QString name() const;
    // Setting the current text emits nothing; a different one, including an empty one, is stored
    // and announced.
    void setName(const QString& name);
    QString redirectUrl() const;
    void setRedirectUrl(const QString& redirectUrl);
    QString oauthUrl() const;
    void setOauthUrl(const QString& oauthUrl);
    QString tokenUrl() const;
    void setTokenUrl(const QString& tokenUrl);
    QString resultUrl() const;
    void setResultUrl(const QString& resultUrl);

signals:
    // Signals carry the new text, and the matching getter already returns it when they arrive.
    void nameChanged(QString name);
    void redirectUrlChanged(QString redirectUrl);
    void oauthUrlChanged(QString oauthUrl);
    void tokenUrlChanged(QString tokenUrl);
    void resultUrlChanged(QString resultUrl);

private:
    // Owned by this object alone; the copy constructor allocates a separate one.
    std::unique_ptr<ThirdCalendarConfigPrivate> d;
};
