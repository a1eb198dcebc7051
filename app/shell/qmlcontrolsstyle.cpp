#include "shell/qmlcontrolsstyle.h"

namespace {
qmlControlsStyle* g_instance = nullptr;
}

qmlControlsStyle* qmlControlsStyle::createInstance() {
    if (g_instance == nullptr) g_instance = new qmlControlsStyle;
    return g_instance;
}

qmlControlsStyle* qmlControlsStyle::getInstance() { return g_instance; }

void qmlControlsStyle::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

qmlControlsStyle::qmlControlsStyle(QObject* parent) : QObject(parent) {}

qmlControlsStyle::~qmlControlsStyle() = default;
