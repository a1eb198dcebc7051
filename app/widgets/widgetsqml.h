// The QML that the widgets publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerWidgetsQml(QmlRegistry& registry);
