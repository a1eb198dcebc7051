#include "webservice/webservice.h"

int CWebService::Init(const std::string& address) {
    if (address.empty()) return 0;
    m_address = address;
    return 1;
}

int CWebService::AsyncRequest(std::shared_ptr<CCMDBase>, IWebServiceCallback*) { return 0; }
