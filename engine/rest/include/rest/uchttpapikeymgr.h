// UcHttpApiKeyMgr: the process-wide authorisation values of the REST
// requests (user id, key codes, private authorisation).
//
// Thread: any; every access takes the manager's mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class UcHttpApiKeyMgr {
public:
    static UcHttpApiKeyMgr* createInstance();
    static UcHttpApiKeyMgr* getInstance();
    static void destroyInstance();

    void set(uint64_t userId, const std::string& keyCode, const std::string& ucKeyCode, const std::string& privateAuth);
    uint64_t userId() const;
    std::string keyCode() const;
    std::string ucKeyCode() const;
    std::string privateAuth() const;
    // Clears the user id, both key codes and the private authorisation.
    void reset();

private:
    UcHttpApiKeyMgr() = default;

    mutable std::mutex m_mutex;
    uint64_t m_userId = 0;
    std::string m_keyCode;
    std::string m_ucKeyCode;
    std::string m_privateAuth;
};
