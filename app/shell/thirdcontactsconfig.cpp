#include "shell/thirdcontactsconfig.h"

class ThirdContactsConfigPrivate {
public:
    QString name;
    QString redirectUrl;
    QString oauthUrl;
    QString tokenUrl;
    QString resultUrl;
    QString resultRequestHeader;
};

ThirdContactsConfig::ThirdContactsConfig(QObject* parent) : QObject(parent), d(new ThirdContactsConfigPrivate) {}

ThirdContactsConfig::ThirdContactsConfig(const ThirdContactsConfig& other)
    : QObject(nullptr), d(new ThirdContactsConfigPrivate(*other.d)) {}

ThirdContactsConfig& ThirdContactsConfig::operator=(const ThirdContactsConfig& other) {
    if (this == &other) return *this;
    setName(other.name());
    setRedirectUrl(other.redirectUrl());
    setOauthUrl(other.oauthUrl());
    setTokenUrl(other.tokenUrl());
    setResultUrl(other.resultUrl());
    setResultRequestHeader(other.resultRequestHeader());
    return *this;
}

ThirdContactsConfig::~ThirdContactsConfig() = default;

QString ThirdContactsConfig::name() const { return d->name; }

void ThirdContactsConfig::setName(const QString& value) {
    if (d->name == value) return;
    d->name = value;
    emit nameChanged(value);
}

QString ThirdContactsConfig::redirectUrl() const { return d->redirectUrl; }

void ThirdContactsConfig::setRedirectUrl(const QString& value) {
    if (d->redirectUrl == value) return;
    d->redirectUrl = value;
    emit redirectUrlChanged(value);
}

QString ThirdContactsConfig::oauthUrl() const { return d->oauthUrl; }

void ThirdContactsConfig::setOauthUrl(const QString& value) {
    if (d->oauthUrl == value) return;
    d->oauthUrl = value;
    emit oauthUrlChanged(value);
}

QString ThirdContactsConfig::tokenUrl() const { return d->tokenUrl; }

void ThirdContactsConfig::setTokenUrl(const QString& value) {
    if (d->tokenUrl == value) return;
    d->tokenUrl = value;
    emit tokenUrlChanged(value);
}

QString ThirdContactsConfig::resultUrl() const { return d->resultUrl; }

void ThirdContactsConfig::setResultUrl(const QString& value) {
    if (d->resultUrl == value) return;
    d->resultUrl = value;
    emit resultUrlChanged(value);
}

QString ThirdContactsConfig::resultRequestHeader() const { return d->resultRequestHeader; }

void ThirdContactsConfig::setResultRequestHeader(const QString& value) {
    if (d->resultRequestHeader == value) return;
    d->resultRequestHeader = value;
    emit resultRequestHeaderChanged(value);
}
