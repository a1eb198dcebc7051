#include "meeting/cmeetingmanager.h"

#include "entry/meetingstator.h"

CMeetingManager::CMeetingManager(QObject* parent) : QObject(parent) {}

void CMeetingManager::R7Exit() {
    MeetingStator::getInstance()->clearR7();
    emit sgl_r7Exit();
}
