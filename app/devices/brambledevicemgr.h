// BrambleDeviceMgr: the user's Bramble devices. The device management issue
// loads them.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class BrambleDeviceMgr : public QObject {
    Q_OBJECT
public:
    static BrambleDeviceMgr* createInstance();
    static BrambleDeviceMgr* getInstance();
    // A second call does nothing.
    static void destroyInstance();
    void init() { m_initialised = true; }
    bool isInitialised() const { return m_initialised; }
    // Fetches the account's device list and merges it with the local store,
    // once the user-centre key code is known; the device management issue
    // fills it.
    void syncDeviceList();

private:
    BrambleDeviceMgr() = default;
    bool m_initialised = false;
};
