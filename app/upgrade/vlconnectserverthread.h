// vlConnectServerThread: the thread on which one version query is prepared
// and sent; it ends as soon as the request is queued (or refused). The
// answer and the time-out are handled by its vlClientUpgrade on the UI
// thread.
#pragma once

#include <QThread>

#include "upgrade/vlclientupgrade.h"

class vlConnectServerThread : public QThread {
    Q_OBJECT
public:
    vlConnectServerThread(vlClientUpgrade* query, const vlClientUpgrade::Inputs& inputs, quint64 tag);

protected:
    void run() override;

private:
    vlClientUpgrade* m_query;
    vlClientUpgrade::Inputs m_inputs;
    quint64 m_tag;
};
