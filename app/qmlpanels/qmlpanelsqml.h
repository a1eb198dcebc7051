// The QML that the in-meeting QML panels: participants and polls publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerQmlPanelsQml(QmlRegistry& registry);
