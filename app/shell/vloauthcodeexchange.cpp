/*
 * Sends the code to the token address and later reads the token from the same reply, once it has
 * finished.
 */
#include "shell/vloauthcodeexchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

QNetworkReply* VLOAuthCodeExchange::post(QNetworkAccessManager* network, const VLOAuthCodeFlow& flow,
                                         const QString& code, qint64 maxReplyBytes) {
    QNetworkReply* reply = network->post(flow.tokenRequest(), flow.tokenRequestBody(code));
    // Aborting sets an error on the reply, so token() then returns empty. Exactly maxReplyBytes
    // still passes.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxReplyBytes](qint64 received, qint64) {
        if (received > maxReplyBytes) reply->abort();
    });
    return reply;
}

QString VLOAuthCodeExchange::token(QNetworkReply* reply, int* status) {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Written before the error check, so the caller sees a 400 although no token is returned.
    if (status != nullptr) *status = code;
    if (reply->error() != QNetworkReply::NoError) return QString();
    return VLOAuthCodeFlow::readAccessToken(code, reply->readAll());
}
