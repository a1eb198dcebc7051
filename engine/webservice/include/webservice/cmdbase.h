// CCMDBase: one request to the account web service and, once answered, its
// reply. Stand-in of the web-service client's command base, as much as the
// core's actions use of it. Owned by whoever made it; read on the UI thread.
#pragma once

enum WebServiceCmdType {
    WSCMD_REG_USER = 1,
};

class CCMDBase {
public:
    virtual ~CCMDBase() = default;
    virtual int GetType() const = 0;
};
