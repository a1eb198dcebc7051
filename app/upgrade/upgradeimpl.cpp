#include "upgrade/upgradeimpl.h"

#include <QMetaObject>

#include "upgrade/singletonreciver.h"

UpgradeImpl::UpgradeImpl(QObject* parent) : QObject(parent) {}

void UpgradeImpl::startCheck() {
    ++m_checks;
    QMetaObject::invokeMethod(
        singletonReciver::getInstance(), [] { emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(true); },
        Qt::QueuedConnection);
}
