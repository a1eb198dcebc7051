// HardwareDB: the hardware database. The database issue reads its table.
//
// Thread: the UI thread.
#pragma once

class HardwareDB {
public:
    static HardwareDB* createInstance();
    static HardwareDB* getInstance();
    static void destroyInstance();
    void load() { m_loaded = true; }
    bool isLoaded() const { return m_loaded; }

private:
    HardwareDB() = default;
    bool m_loaded = false;
};
