// The QML that the invitations, mail and calendars publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

void registerInviteQml(QmlRegistry& registry);
