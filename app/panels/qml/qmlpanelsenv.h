// QmlPanelsEnv: what the in-meeting QML panels reach outside themselves - the
// conference container, the REST worker pool and collector, and the random
// offsets of a window's placement. Tests put their own in place.
//
// Thread: the UI thread (the collector from any thread).
#pragma once

#include <functional>

class CThreadPool;
class IConfDataContainer;
class VelmoraGcData;

class QmlPanelsEnv {
public:
    // The test's container when one is set, else the application's; may be null.
    static IConfDataContainer* container();
    static void setContainer(IConfDataContainer* container);

    // The REST pool and collector the meeting lists use (HomeRestEnv).
    static CThreadPool* threadPool();
    static void addGcData(VelmoraGcData* data);

    // A whole number from low to high inclusive: the test's source when one is
    // set, else the process's random generator. A null function restores it.
    static int randomInt(int low, int high);
    static void setRandomSource(std::function<int(int, int)> source);
};
