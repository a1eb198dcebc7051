// The model-facing sends of the network thread: the model's boards and
// objects described as the records the network side sends.
#include "clientsocket.h"

void ClientSocket::NewBoard(velmora::IContainerView* view) {
    if (!view) return;
    // Filled in once the model's views are described (see the model layer).
}

void ClientSocket::AddObject(int, int, velmora::IDrawObject*) {}

void ClientSocket::UpdateObject(int, int, velmora::IDrawObject*) {}
