// The QML that the Bramble devices publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerDevicesQml(QmlRegistry& registry);
