#include "im/sendgeneralemailservice.h"

#include "shell/velmoraapp.h"

SendGeneralEmailService* SendGeneralEmailService::getInstance() {
    static SendGeneralEmailService instance;
    return &instance;
}

SendGeneralEmailService::SendGeneralEmailService() : m_action(std::make_unique<CSendGeneralAction>()) {}

SendGeneralEmailService::~SendGeneralEmailService() = default;

bool SendGeneralEmailService::sendGeneralEmail(int, int, int, int) {
    m_action->SetContainer(VelmoraApp::dataContainer());
    m_action->SetCallback(this);
    return false;
}

void SendGeneralEmailService::OnSendGeneralEmail(uint32_t, int word, const char* recipient) {
    // The word holds the transport result above the service's code.
    emit sgl_sendGeneralEmailResult(word == 0, QString::fromUtf8(recipient ? recipient : ""));
}
