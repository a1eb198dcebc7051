// Numeric results of the servers, the core, file transfer, the account web
// service and the REST API as translated sentences. Stateless; call on the UI
// thread once the language manager exists.
#pragma once

#include <QString>

class VLErrorMessage {
public:
    // 0: empty; 1-255 file errors; 256-4096 client errors; above: protocol.
    static QString ErrorCodeToMsg(unsigned int errorCode);
    static QString ProtocolResultToMsg(int result);
    static QString ClientErrorToMsg(unsigned int errorCode);
    static QString FileErrorCodeToMsg(int errorCode);
    // Web-service and REST results; 0 (success) gives the empty string.
    static QString WebServiceResultToMsg(int result);
};
