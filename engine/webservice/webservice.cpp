#include "webservice/webservice.h"

int CWebService::Init(const std::string& address) {
    size_t hostStart = 0;
    if (address.rfind("http://", 0) == 0) {
        hostStart = 7;
    } else if (address.rfind("https://", 0) == 0) {
        hostStart = 8;
    } else {
        return 0;
    }
    if (hostStart >= address.size() || address[hostStart] == '/' || address[hostStart] == ':') return 0;
    m_address = address;
    return 1;
}

int CWebService::AsyncRequest(std::shared_ptr<CCMDBase>, IWebServiceCallback*) { return 0; }
