#include "shell/thirdcalendarconfig.h"

class ThirdCalendarConfigPrivate {
public:
    QString name;
    QString redirectUrl;
    QString oauthUrl;
    QString tokenUrl;
    QString resultUrl;
};

ThirdCalendarConfig::ThirdCalendarConfig(QObject* parent) : QObject(parent), d(new ThirdCalendarConfigPrivate) {}

ThirdCalendarConfig::ThirdCalendarConfig(const ThirdCalendarConfig& other)
    : QObject(nullptr), d(new ThirdCalendarConfigPrivate(*other.d)) {}

ThirdCalendarConfig& ThirdCalendarConfig::operator=(const ThirdCalendarConfig& other) {
    if (this == &other) return *this;
    setName(other.name());
    setRedirectUrl(other.redirectUrl());
    setOauthUrl(other.oauthUrl());
    setTokenUrl(other.tokenUrl());
    setResultUrl(other.resultUrl());
    return *this;
}

ThirdCalendarConfig::~ThirdCalendarConfig() = default;

QString ThirdCalendarConfig::name() const { return d->name; }

void ThirdCalendarConfig::setName(const QString& value) {
    if (d->name == value) return;
    d->name = value;
    emit nameChanged(value);
}

QString ThirdCalendarConfig::redirectUrl() const { return d->redirectUrl; }

void ThirdCalendarConfig::setRedirectUrl(const QString& value) {
    if (d->redirectUrl == value) return;
    d->redirectUrl = value;
    emit redirectUrlChanged(value);
}

QString ThirdCalendarConfig::oauthUrl() const { return d->oauthUrl; }

void ThirdCalendarConfig::setOauthUrl(const QString& value) {
    if (d->oauthUrl == value) return;
    d->oauthUrl = value;
    emit oauthUrlChanged(value);
}

QString ThirdCalendarConfig::tokenUrl() const { return d->tokenUrl; }

void ThirdCalendarConfig::setTokenUrl(const QString& value) {
    if (d->tokenUrl == value) return;
    d->tokenUrl = value;
    emit tokenUrlChanged(value);
}

QString ThirdCalendarConfig::resultUrl() const { return d->resultUrl; }

void ThirdCalendarConfig::setResultUrl(const QString& value) {
    if (d->resultUrl == value) return;
    d->resultUrl = value;
    emit resultUrlChanged(value);
}
