// R7::R7BizService: client of the Bramble device service. The device service
// issue connects it; here init only counts.
//
// Thread: the UI thread.
#pragma once

namespace R7 {

class R7BizService {
public:
    static R7BizService* getInstance();
    void init() { ++m_inits; }
    int initCount() const { return m_inits; }
    // The device service connection is up. The device service issue connects
    // it; until then it is down and meetings run on this computer.
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }

private:
    R7BizService() = default;
    int m_inits = 0;
    bool m_connected = false;
};

}  // namespace R7
