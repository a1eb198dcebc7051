// CHttpApiAction: base of the REST actions. Here only the two roots that
// every action's address starts with; the REST client fills in the rest.
//
// Thread: the roots may be read from any thread.
#pragma once

#include <string>

class CHttpApiAction {
public:
    static void InitRootUrl(const std::string& apiRoot, const std::string& localRoot);
    static std::string ApiRootUrl();
    static std::string LocalRootUrl();
};
