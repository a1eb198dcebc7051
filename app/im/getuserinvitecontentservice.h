// GetUserInviteContentService: asks the account web service for an
// invitation text of the signed-in user and reports it by a signal. The
// request runs on the web-service worker; the answer comes back on the UI
// thread, once per request: the text, or a message for the user when the
// call failed, was refused or took too long.
//
// Thread: the UI thread; OnGetUserInviteContent is called on the worker's.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "webservice/getuserinvitecontentv2action.h"

class IConfDataContainer;

Q_DECLARE_INTERFACE(IGetUserInviteContentV2Callback, "IGetUserInviteContentV2Callback")

class GetUserInviteContentService : public QObject, public IGetUserInviteContentV2Callback {
    Q_OBJECT
    Q_INTERFACES(IGetUserInviteContentV2Callback)
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    static GetUserInviteContentService* getInstance();
    ~GetUserInviteContentService() override;

    // Asks for the text of `kind` (a UserInviteContentType) for the signed-in
    // user; `email` is the user's address (empty: the signed-in user's).
    // True when the request was queued; false, with nothing sent and nothing
    // emitted, for an unknown kind, nobody signed in, or no web service.
    bool getUserInviteContent(int kind, QString email);

    // The container whose web service is used; null: the application's.
    void setContainer(IConfDataContainer* container);
    // How long an answer is waited for before the request counts as failed.
    void setTimeoutMs(int timeoutMs);

    void OnGetUserInviteContent(uint32_t taskId, int word, UserInviteContentType type, const char* email,
                                const char* content) override;

signals:
    // res true: content is the text exactly as the service sent it, plain
    // text (never to be read as markup). res false: content is a message.
    void sgl_getUserInviteContentResult(bool res, QString content);

private:
    GetUserInviteContentService();
    void finish(uint32_t taskId, int word, const QString& content);

    void releaseWorkerWhenIdle();

    struct Private;
    std::unique_ptr<Private> d;
};
