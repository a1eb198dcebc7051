/*
 * Creates the relay on first use and returns it ever after.
 */
#include "upgrade/singletonreciver.h"

singletonReciver* singletonReciver::getInstance() {
    static singletonReciver instance;
    return &instance;
}
