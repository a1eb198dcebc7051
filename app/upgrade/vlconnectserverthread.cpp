/*
 * Hands copies of the inputs and tag to the query, which must outlive run().
 */
#include "upgrade/vlconnectserverthread.h"

vlConnectServerThread::vlConnectServerThread(vlClientUpgrade* query, const vlClientUpgrade::Inputs& inputs, quint64 tag)
    : m_query(query), m_inputs(inputs), m_tag(tag) {}

void vlConnectServerThread::run() { m_query->connect2server(m_inputs, m_tag); }
