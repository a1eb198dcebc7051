// The QML that the settings pages publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerSettingsQml(QmlRegistry& registry);
