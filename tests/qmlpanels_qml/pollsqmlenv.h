// What the poll pages' QML tests reach on the C++ side: the room's notices
// written since the last look, the room's role of the local user, and the
// requests the local REST server received.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace restpeer {
class RestPeer;
}
class PanelsContainer;

class PollsQmlEnv : public QObject {
    Q_OBJECT
public:
    PollsQmlEnv(restpeer::RestPeer* peer, PanelsContainer* room, QObject* parent = nullptr)
        : QObject(parent), m_peer(peer), m_room(room) {}

    // "6529 VoteID=57" for each notice written since the last call.
    Q_INVOKABLE QStringList sent();
    // Forgets every poll of the server; the next gets `nextId`.
    Q_INVOKABLE void resetPolls(int nextId);
    // The JSON bodies of the requests whose path ends with pathEnd.
    Q_INVOKABLE QVariantList bodies(const QString& pathEnd) const;
    Q_INVOKABLE void clearRequests();

private:
    restpeer::RestPeer* m_peer;
    PanelsContainer* m_room;
};
