/*
 * Keeps five page addresses as plain strings and announces each change with the new value. The
 * strings are stored as given, without any check of their form, and stay empty until set. Every
 * setter stores first and then emits, so a binding that re-reads the property gets the new
 * address.
 */
#include "shell/omsurlconfig.h"

class OmsUrlConfigPrivate {
public:
    QString plan;
    QString updatePlan;
    QString signup;
    QString forgotPassword;
    QString help;
};

OmsUrlConfig::OmsUrlConfig(QObject* parent) : QObject(parent), d(new OmsUrlConfigPrivate) {}

// Duplicates the private values directly instead of using the setters, so no signal is emitted.
OmsUrlConfig::OmsUrlConfig(const OmsUrlConfig& other) : QObject(nullptr), d(new OmsUrlConfigPrivate(*other.d)) {}

// Addresses are replaced one by one, so a slot on planChanged can still read the previous help
// address. Equal values pass silently.
OmsUrlConfig& OmsUrlConfig::operator=(const OmsUrlConfig& other) {
    if (this == &other) return *this;
    setPlan(other.plan());
    setUpdatePlan(other.updatePlan());
    setSignup(other.signup());
    setForgotPassword(other.forgotPassword());
    setHelp(other.help());
    return *this;
}

// The private class is complete here, as unique_ptr needs in order to delete it.
OmsUrlConfig::~OmsUrlConfig() = default;

QString OmsUrlConfig::plan() const { return d->plan; }

void OmsUrlConfig::setPlan(const QString& value) {
    if (d->plan == value) return;
    d->plan = value;
    emit planChanged(value);
}

QString OmsUrlConfig::updatePlan() const { return d->updatePlan; }

void OmsUrlConfig::setUpdatePlan(const QString& value) {
    if (d->updatePlan == value) return;
    d->updatePlan = value;
    emit updatePlanChanged(value);
}

QString OmsUrlConfig::signup() const { return d->signup; }

void OmsUrlConfig::setSignup(const QString& value) {
    if (d->signup == value) return;
    d->signup = value;
    emit signupChanged(value);
}

QString OmsUrlConfig::forgotPassword() const { return d->forgotPassword; }

void OmsUrlConfig::setForgotPassword(const QString& value) {
    if (d->forgotPassword == value) return;
    d->forgotPassword = value;
    emit forgotPasswordChanged(value);
}

QString OmsUrlConfig::help() const { return d->help; }

void OmsUrlConfig::setHelp(const QString& value) {
    if (d->help == value) return;
    d->help = value;
    emit helpChanged(value);
}
