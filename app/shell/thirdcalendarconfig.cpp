/*
 * Keeps the endpoint texts of a calendar service in a private object built on ThirdServiceUrls.
 * Each setter hands its field and its signal to SetAnnouncedText, which stores and emits when the
 * text differs. Copy construction duplicates the private object directly, while assignment runs
 * the setters of the target.
 */
#include "shell/thirdcalendarconfig.h"

#include "shell/thirdserviceurls.h"

// A named class of its own lets the header forward-declare it without including the shared struct.
class ThirdCalendarConfigPrivate : public ThirdServiceUrls {};

ThirdCalendarConfig::ThirdCalendarConfig(QObject* parent) : QObject(parent), d(new ThirdCalendarConfigPrivate) {}

// QObject cannot be copied, so the base is built afresh; signal connections stay with the source.
ThirdCalendarConfig::ThirdCalendarConfig(const ThirdCalendarConfig& other)
    : QObject(nullptr), d(new ThirdCalendarConfigPrivate(*other.d)) {}

ThirdCalendarConfig& ThirdCalendarConfig::operator=(const ThirdCalendarConfig& other) {
    if (this == &other) return *this;
    // Texts are copied one by one, name first, so a nameChanged receiver still reads the target's
    // old URLs.
    AssignServiceUrls(*this, other);
    return *this;
}

// Defined here because unique_ptr needs the complete private class to delete it.
ThirdCalendarConfig::~ThirdCalendarConfig() = default;

QString ThirdCalendarConfig::name() const { return d->name; }

void ThirdCalendarConfig::setName(const QString& value) {
    SetAnnouncedText(this, d->name, value, &ThirdCalendarConfig::nameChanged);
}

QString ThirdCalendarConfig::redirectUrl() const { return d->redirectUrl; }

void ThirdCalendarConfig::setRedirectUrl(const QString& value) {
    SetAnnouncedText(this, d->redirectUrl, value, &ThirdCalendarConfig::redirectUrlChanged);
}

QString ThirdCalendarConfig::oauthUrl() const { return d->oauthUrl; }

void ThirdCalendarConfig::setOauthUrl(const QString& value) {
    SetAnnouncedText(this, d->oauthUrl, value, &ThirdCalendarConfig::oauthUrlChanged);
}

QString ThirdCalendarConfig::tokenUrl() const { return d->tokenUrl; }

void ThirdCalendarConfig::setTokenUrl(const QString& value) {
    SetAnnouncedText(this, d->tokenUrl, value, &ThirdCalendarConfig::tokenUrlChanged);
}

QString ThirdCalendarConfig::resultUrl() const { return d->resultUrl; }

void ThirdCalendarConfig::setResultUrl(const QString& value) {
    SetAnnouncedText(this, d->resultUrl, value, &ThirdCalendarConfig::resultUrlChanged);
}
