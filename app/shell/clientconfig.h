// The client version and platform for QML pages. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class ClientConfigPrivate;

class ClientConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(ClientPaltform paltform READ paltform WRITE setPaltform NOTIFY paltformChanged)

public:
    enum ClientPaltform { WINDOWS = 0, MAC = 1 };
    Q_ENUM(ClientPaltform)

    explicit ClientConfig(QObject* parent = nullptr);
    // A free-standing copy of the values (no parent).
    ClientConfig(const ClientConfig& other);
    // Goes through the setters, so changed values are announced.
    ClientConfig& operator=(const ClientConfig& other);
    ~ClientConfig() override;

    QString version() const;
    void setVersion(const QString& version);
    ClientPaltform paltform() const;
    void setPaltform(ClientPaltform paltform);

signals:
    void versionChanged(QString version);
    void paltformChanged(ClientConfig::ClientPaltform paltform);

private:
    std::unique_ptr<ClientConfigPrivate> d;
};
