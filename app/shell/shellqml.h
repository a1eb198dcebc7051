// The QML that the base kit publishes to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerShellQml(QmlRegistry& registry);
