// UserInviteContentImpl: asks the account web service for the text that
// invites a contact without an account: a copy text or an e-mail text,
// filled for the inviting user and the invitee's address. Each request
// returns its id; exactly one result follows per id, on the UI thread: the
// text, or a failure (the service's error, a lost request or no answer in
// time) through the signal of the kind that was asked for.
//
// Thread: the UI thread; OnGetUserInviteContent is called on the worker's.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "webservice/getuserinvitecontentv2action.h"

class IConfDataContainer;

class UserInviteContentImpl : public QObject, public IGetUserInviteContentV2Callback {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // container null: the application's.
    explicit UserInviteContentImpl(QObject* parent = nullptr, IConfDataContainer* container = nullptr);
    ~UserInviteContentImpl() override;

    // The request id, 0 when nothing was sent (then nothing follows).
    uint copyContent(quint64 userId, const QString& email);
    uint emailContent(quint64 userId, const QString& email);

    void setTimeoutMs(int timeoutMs);
    // The data container later requests use; null: the application's.
    void setContainer(IConfDataContainer* container);

    void OnGetUserInviteContent(uint32_t taskId, int word, UserInviteContentType type, const char* email,
                                const char* content) override;

signals:
    void sigCopyContentResult(uint nID, bool success, QString strContent);
    void sigEmailContentResult(uint nID, bool success, QString strEmail, QString strContent);

private:
    uint send(bool email, quint64 userId, const QString& address);
    void finish(uint taskId, int word, const QString& email, const QString& content);

    struct Private;
    std::unique_ptr<Private> d;
};
