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

private:
    R7BizService() = default;
    int m_inits = 0;
};

}  // namespace R7
