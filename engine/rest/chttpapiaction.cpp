/*
 * Keeps the API and local root URLs in two strings behind one mutex. InitRootUrl() replaces both
 * under a single lock, and the getters hand out copies.
 */
#include "rest/chttpapiaction.h"

#include <mutex>

namespace {
std::mutex g_rootMutex;
std::string g_apiRoot;
std::string g_localRoot;
}  // namespace

void CHttpApiAction::InitRootUrl(const std::string& apiRoot, const std::string& localRoot) {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_apiRoot = apiRoot;
    g_localRoot = localRoot;
}

std::string CHttpApiAction::ApiRootUrl() {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    return g_apiRoot;
}

std::string CHttpApiAction::LocalRootUrl() {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    return g_localRoot;
}
