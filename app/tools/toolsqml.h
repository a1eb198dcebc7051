// The QML that the meeting tools publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerToolsQml(QmlRegistry& registry);
