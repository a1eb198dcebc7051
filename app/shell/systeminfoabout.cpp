/*
 * Holds the clock format for QML in one process-wide object, created and deleted explicitly.
 * Before createInstance and after destroyInstance, getInstance returns null.
 */
#include "shell/systeminfoabout.h"

class SystemInfoAboutPrivate {
public:
    // The 24-hour clock applies until QML chooses otherwise.
    bool timeMode = true;
};

namespace {
std::unique_ptr<SystemInfoAbout>& instance() {
    static std::unique_ptr<SystemInfoAbout> p;
    return p;
}
}  // namespace

SystemInfoAbout::SystemInfoAbout(QObject* parent) : QObject(parent), d(new SystemInfoAboutPrivate) {}

SystemInfoAbout::~SystemInfoAbout() = default;

SystemInfoAbout* SystemInfoAbout::createInstance() {
    if (!instance()) instance().reset(new SystemInfoAbout);
    return instance().get();
}

SystemInfoAbout* SystemInfoAbout::getInstance() { return instance().get(); }

void SystemInfoAbout::destroyInstance() { instance().reset(); }

bool SystemInfoAbout::timeMode() const { return d->timeMode; }

void SystemInfoAbout::setTimeMode(bool mode) {
    // Stored before the signal, so a receiver that calls timeMode() gets the new format.
    d->timeMode = mode;
    emit timeModeChanged(mode);
}
