// The QML that the main window publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerTopQml(QmlRegistry& registry);
