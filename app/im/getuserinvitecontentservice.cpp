#include "im/getuserinvitecontentservice.h"

#include "shell/velmoraapp.h"

GetUserInviteContentService* GetUserInviteContentService::getInstance() {
    static GetUserInviteContentService instance;
    return &instance;
}

GetUserInviteContentService::GetUserInviteContentService()
    : m_action(std::make_unique<CGetUserInviteContentV2Action>()) {}

GetUserInviteContentService::~GetUserInviteContentService() = default;

bool GetUserInviteContentService::getUserInviteContent(int, int, int, QString) {
    m_action->SetContainer(VelmoraApp::dataContainer());
    m_action->SetCallback(this);
    return false;
}

void GetUserInviteContentService::OnGetUserInviteContent(uint32_t, int word, UserInviteContentType, const char*,
                                                         const char* content) {
    // The word holds the transport result above the service's code.
    emit sgl_getUserInviteContentResult(word == 0, QString::fromUtf8(content ? content : ""));
}
