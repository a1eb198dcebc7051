// ImBizService: the IM business facade. The IM issue connects it; here init
// only counts.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ImBizService : public QObject {
    Q_OBJECT
public:
    static ImBizService* getInstance();
    void init() { ++m_inits; }
    int initCount() const { return m_inits; }

signals:
    void sgl_recvMeetingMsg();

private:
    ImBizService() = default;
    int m_inits = 0;
};
