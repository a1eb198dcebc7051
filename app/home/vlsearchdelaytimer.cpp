#include "home/vlsearchdelaytimer.h"

#include <QTimer>

VlSearchDelayTimer::VlSearchDelayTimer(QObject* parent) : QObject(parent), m_pTimer(new QTimer(this)) {
    connect(m_pTimer, &QTimer::timeout, this, &VlSearchDelayTimer::timeout);
}

VlSearchDelayTimer::~VlSearchDelayTimer() = default;

void VlSearchDelayTimer::start(int msec) { m_pTimer->start(msec); }

void VlSearchDelayTimer::stop() { m_pTimer->stop(); }

bool VlSearchDelayTimer::isActive() const { return m_pTimer->isActive(); }
