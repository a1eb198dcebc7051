// The QML that the upgrade and intercom windows publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerUpgradeQml(QmlRegistry& registry);
