// The QML that the home page: meeting lists, details, scheduling and search publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerHomeQml(QmlRegistry& registry);
