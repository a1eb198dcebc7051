// LoginUser: the signed-in account as QML sees it. The password and the two
// key codes are not QML properties, and their change signals carry no value:
// they stay on the C++ side, out of reach of every document and its bindings.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class LoginUser : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString headColor READ headColor WRITE setHeadColor NOTIFY headColorChanged)
public:
    explicit LoginUser(QObject* parent = nullptr);
    // Copies the values; emits nothing.
    LoginUser(const LoginUser& other);
    // Through the setters: only changed values notify, the password always.
    LoginUser& operator=(const LoginUser& other);
    ~LoginUser() override;

    qulonglong userId() const;
    QString email() const;
    QString displayName() const;
    QString keyCode() const;
    QString password() const;
    QString headColor() const;
    QString ucKeyCode() const;

    void setUserId(qulonglong userId);
    void setEmail(const QString& email);
    void setDisplayName(const QString& displayName);
    void setKeyCode(const QString& keyCode);
    void setPassword(const QString& password);
    void setHeadColor(const QString& headColor);
    void setUcKeyCode(const QString& ucKeyCode);

signals:
    void userIdChanged(qulonglong nUserId);
    void emailChanged(QString strEmail);
    void displayNameChanged(QString strDisplayName);
    void keyCodeChanged();
    void passwordChanged();
    void headColorChanged(QString strHeadColor);
    void ucKeyCodeChanged();

private:
    struct Data;
    std::unique_ptr<Data> m_d;
};
