// GetUserInviteContentService: reports an invitation text of the account web
// service by a signal. Nothing in the program asks it for one: the request
// operation binds the action and reports that nothing was sent.
//
// Thread: the caller's; the signal comes on the action's callback thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "webservice/getuserinvitecontentv2action.h"

Q_DECLARE_INTERFACE(IGetUserInviteContentV2Callback, "IGetUserInviteContentV2Callback")

class GetUserInviteContentService : public QObject, public IGetUserInviteContentV2Callback {
    Q_OBJECT
    Q_INTERFACES(IGetUserInviteContentV2Callback)
public:
    static GetUserInviteContentService* getInstance();
    ~GetUserInviteContentService() override;

    // Binds the action; sends nothing, so false.
    bool getUserInviteContent(int value1, int value2, int value3, QString text);
    void OnGetUserInviteContent(uint32_t taskId, int word, UserInviteContentType type, const char* email,
                                const char* content) override;

signals:
    void sgl_getUserInviteContentResult(bool res, QString content);

private:
    GetUserInviteContentService();
    std::unique_ptr<CGetUserInviteContentV2Action> m_action;
};
