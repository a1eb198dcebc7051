#include "rest/uchttpapikeymgr.h"

#include <memory>

namespace {
std::mutex g_instanceMutex;
std::unique_ptr<UcHttpApiKeyMgr> g_instance;
}  // namespace

UcHttpApiKeyMgr* UcHttpApiKeyMgr::createInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance.reset(new UcHttpApiKeyMgr);
    return g_instance.get();
}

UcHttpApiKeyMgr* UcHttpApiKeyMgr::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance.get();
}

void UcHttpApiKeyMgr::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance.reset();
}

void UcHttpApiKeyMgr::set(uint64_t userId, const std::string& keyCode, const std::string& ucKeyCode,
                          const std::string& privateAuth) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_userId = userId;
    m_keyCode = keyCode;
    m_ucKeyCode = ucKeyCode;
    m_privateAuth = privateAuth;
}

uint64_t UcHttpApiKeyMgr::userId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userId;
}

std::string UcHttpApiKeyMgr::keyCode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keyCode;
}

std::string UcHttpApiKeyMgr::ucKeyCode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ucKeyCode;
}

std::string UcHttpApiKeyMgr::privateAuth() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_privateAuth;
}

void UcHttpApiKeyMgr::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_userId = 0;
    m_keyCode.clear();
    m_ucKeyCode.clear();
    m_privateAuth.clear();
}
