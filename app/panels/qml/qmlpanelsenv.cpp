/*
 * Gives the panels their outside dependencies through static calls, with two replaceable by a
 * stored override: the container and the random source. The worker pool and collector are passed
 * straight on to HomeRestEnv.
 */
#include "panels/qml/qmlpanelsenv.h"

#include <QRandomGenerator>
#include <utility>

#include "im/homerestenv.h"
#include "shell/coreservices.h"

namespace {
IConfDataContainer* g_container = nullptr;
std::function<int(int, int)> g_random;
}  // namespace

IConfDataContainer* QmlPanelsEnv::container() {
    if (g_container != nullptr) return g_container;
    return CoreServices::dataContainer();
}

void QmlPanelsEnv::setContainer(IConfDataContainer* container) { g_container = container; }

CThreadPool* QmlPanelsEnv::threadPool() { return HomeRestEnv::threadPool(); }

void QmlPanelsEnv::addGcData(VelmoraGcData* data) { HomeRestEnv::addGcData(data); }

int QmlPanelsEnv::randomInt(int low, int high) {
    // Done before the source is chosen, so a replacement also receives ordered limits.
    if (high < low) std::swap(low, high);
    if (g_random) return g_random(low, high);
    // bounded() excludes its upper limit, hence the extra one: 1 to 30 becomes bounded(1, 31).
    // high therefore has to stay below INT_MAX.
    return QRandomGenerator::global()->bounded(low, high + 1);
}

void QmlPanelsEnv::setRandomSource(std::function<int(int, int)> source) { g_random = std::move(source); }
