/*
 * Builds the relay on first use and registers UpgradeData by name with Qt's meta-type system.
 */
#include "shell/singletonreciver.h"

singletonReciver::singletonReciver() { qRegisterMetaType<UpgradeData>("UpgradeData"); }

singletonReciver* singletonReciver::getInstance() {
    static singletonReciver instance;
    return &instance;
}
