/*
 * Keeps the endpoint texts of a contact service plus one request header text. The shared texts
 * come from ThirdServiceUrls and are assigned by AssignServiceUrls; the header is handled here
 * beside them. Setters store and announce a text when it differs from the present one, whereas
 * copy construction fills the new object without any signal.
 */
#include "shell/thirdcontactsconfig.h"

#include "shell/thirdserviceurls.h"

class ThirdContactsConfigPrivate : public ThirdServiceUrls {
public:
    // Lies outside the shared struct, so AssignServiceUrls does not copy it.
    QString resultRequestHeader;
};

ThirdContactsConfig::ThirdContactsConfig(QObject* parent) : QObject(parent), d(new ThirdContactsConfigPrivate) {}

// The implicit copy of the private class takes in the header too, so a new text field added there
// needs no change here.
ThirdContactsConfig::ThirdContactsConfig(const ThirdContactsConfig& other)
    : QObject(nullptr), d(new ThirdContactsConfigPrivate(*other.d)) {}

ThirdContactsConfig& ThirdContactsConfig::operator=(const ThirdContactsConfig& other) {
    // Self-assignment returns early; the setters would find equal texts and do nothing anyway.
    if (this == &other) return *this;
    AssignServiceUrls(*this, other);
    // Comes last, so a receiver of the header's signal already sees the copied endpoints. A text
    // added to the private class needs its own line here.
    setResultRequestHeader(other.resultRequestHeader());
    return *this;
}

// The private class must be complete at this point for unique_ptr to delete it.
ThirdContactsConfig::~ThirdContactsConfig() = default;

QString ThirdContactsConfig::name() const { return d->name; }

void ThirdContactsConfig::setName(const QString& value) {
    SetAnnouncedText(this, d->name, value, &ThirdContactsConfig::nameChanged);
}

QString ThirdContactsConfig::redirectUrl() const { return d->redirectUrl; }

void ThirdContactsConfig::setRedirectUrl(const QString& value) {
    SetAnnouncedText(this, d->redirectUrl, value, &ThirdContactsConfig::redirectUrlChanged);
}

QString ThirdContactsConfig::oauthUrl() const { return d->oauthUrl; }

void ThirdContactsConfig::setOauthUrl(const QString& value) {
    SetAnnouncedText(this, d->oauthUrl, value, &ThirdContactsConfig::oauthUrlChanged);
}

QString ThirdContactsConfig::tokenUrl() const { return d->tokenUrl; }

void ThirdContactsConfig::setTokenUrl(const QString& value) {
    SetAnnouncedText(this, d->tokenUrl, value, &ThirdContactsConfig::tokenUrlChanged);
}

QString ThirdContactsConfig::resultUrl() const { return d->resultUrl; }

void ThirdContactsConfig::setResultUrl(const QString& value) {
    SetAnnouncedText(this, d->resultUrl, value, &ThirdContactsConfig::resultUrlChanged);
}

QString ThirdContactsConfig::resultRequestHeader() const { return d->resultRequestHeader; }

void ThirdContactsConfig::setResultRequestHeader(const QString& value) {
    SetAnnouncedText(this, d->resultRequestHeader, value, &ThirdContactsConfig::resultRequestHeaderChanged);
}
