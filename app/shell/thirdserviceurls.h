// What the calendar and contact service configurations share: the endpoint
// texts, their change-announcing setter and the copy through the setters.
// UI thread.
#pragma once

#include <QString>

struct ThirdServiceUrls {
    QString name;
    QString redirectUrl;
    QString oauthUrl;
    QString tokenUrl;
    QString resultUrl;
};

// Stores a text and announces it, only when it changes.
template <typename Owner>
void SetAnnouncedText(Owner* owner, QString& field, const QString& value, void (Owner::*changed)(QString)) {
    if (field == value) return;
    field = value;
    emit(owner->*changed)(value);
}

// Copies the shared endpoints through the setters, so changes are announced.
template <typename Config>
void AssignServiceUrls(Config& target, const Config& source) {
    target.setName(source.name());
    target.setRedirectUrl(source.redirectUrl());
    target.setOauthUrl(source.oauthUrl());
    target.setTokenUrl(source.tokenUrl());
    target.setResultUrl(source.resultUrl());
}
