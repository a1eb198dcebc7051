// Addresses of the account web pages (plan, sign-up, password, help) for QML
// pages. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class OmsUrlConfigPrivate;

class OmsUrlConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString plan READ plan WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QString updatePlan READ updatePlan WRITE setUpdatePlan NOTIFY updatePlanChanged)
    Q_PROPERTY(QString signup READ signup WRITE setSignup NOTIFY signupChanged)
    Q_PROPERTY(QString forgotPassword READ forgotPassword WRITE setForgotPassword NOTIFY forgotPasswordChanged)
    Q_PROPERTY(QString help READ help WRITE setHelp NOTIFY helpChanged)

public:
    explicit OmsUrlConfig(QObject* parent = nullptr);
    // A free-standing copy of the values (no parent).
    OmsUrlConfig(const OmsUrlConfig& other);
    // Goes through the setters, so changed values are announced.
    OmsUrlConfig& operator=(const OmsUrlConfig& other);
    ~OmsUrlConfig() override;

    QString plan() const;
    void setPlan(const QString& url);
    QString updatePlan() const;
    void setUpdatePlan(const QString& url);
    QString signup() const;
    void setSignup(const QString& url);
    QString forgotPassword() const;
    void setForgotPassword(const QString& url);
    QString help() const;
    void setHelp(const QString& url);

signals:
    void planChanged(QString url);
    void updatePlanChanged(QString url);
    void signupChanged(QString url);
    void forgotPasswordChanged(QString url);
    void helpChanged(QString url);

private:
    std::unique_ptr<OmsUrlConfigPrivate> d;
};
