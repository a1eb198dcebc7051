#include "meeting/cmeetingmanager.h"

CMeetingManager::CMeetingManager(QObject* parent) : QObject(parent) {}
