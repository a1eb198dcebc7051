// VLOAuthCodeExchange: the authorisation code traded for an access token at
// the flow's token address, for the external-account sign-in and the
// contacts imports alike. The caller keeps the reply, its time-out and what
// follows; a reply longer than the caller's bound is aborted.
//
// Thread: the thread of the network access manager.
#pragma once

#include <QString>

#include "shell/vloauthcodeflow.h"

class QNetworkAccessManager;
class QNetworkReply;

class VLOAuthCodeExchange {
public:
    static QNetworkReply* post(QNetworkAccessManager* network, const VLOAuthCodeFlow& flow, const QString& code,
                               qint64 maxReplyBytes);
    // The access token of the finished reply; empty after a network error or
    // without one. `status` gets the HTTP status (0 without an answer).
    static QString token(QNetworkReply* reply, int* status);
};
