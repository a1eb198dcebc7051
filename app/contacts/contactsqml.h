// The QML that the contacts and chats publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerContactsQml(QmlRegistry& registry);
