// ImDatabase: the per-user chat database. The database issue opens the files.
//
// Thread: the UI thread.
#pragma once

#include <cstdint>

class ImDatabase {
public:
    static ImDatabase* createInstance();
    static ImDatabase* getInstance();
    static void destroyInstance();
    void openUserDatabase(uint64_t userId) { m_userId = userId; }
    void closeUserDatabase() { m_userId = 0; }
    uint64_t openUser() const { return m_userId; }

private:
    ImDatabase() = default;
    uint64_t m_userId = 0;
};
