/*
 * Backs the participants panel's action bar with four flags and a model, all kept in a private
 * object. The setters store the value first and then emit, so a handler that reads the property
 * back already sees the new value.
 */
#include "panels/qml/vlparticipantsimpl.h"

#include "panels/qml/participantsmodel.h"

class VlParticipantsImplPrivate {
public:
    // q is still under construction here, but its QObject base is complete, so it can already be
    // the model's parent.
    explicit VlParticipantsImplPrivate(VlParticipantsImpl* q) : q(q), model(new ParticipantsModel(q)) {}

    VlParticipantsImpl* q;
    bool allMute = true;
    bool lockRoom = true;
    bool allowMark = true;
    bool applySpeaker = false;
    // Child of q: freed with it.
    ParticipantsModel* model;
};

VlParticipantsImpl::VlParticipantsImpl(QObject* parent)
    : QObject(parent), d(std::make_unique<VlParticipantsImplPrivate>(this)) {}

// Defined here, where the private class is complete, as unique_ptr needs. The private object goes
// first and leaves the model alone; the QObject base then deletes it as a child.
VlParticipantsImpl::~VlParticipantsImpl() = default;

bool VlParticipantsImpl::allMute() const { return d->allMute; }
bool VlParticipantsImpl::lockRoom() const { return d->lockRoom; }
bool VlParticipantsImpl::allowMark() const { return d->allowMark; }
bool VlParticipantsImpl::applySpeaker() const { return d->applySpeaker; }

ParticipantsModel* VlParticipantsImpl::getParticipantsModel() const { return d->model; }

void VlParticipantsImpl::setAllMute(bool allMute) {
    d->allMute = allMute;
    emit allMuteChanged(allMute);
}

void VlParticipantsImpl::setLockRoom(bool lockRoom) {
    d->lockRoom = lockRoom;
    emit lockRoomChanged(lockRoom);
}

void VlParticipantsImpl::setAllowMark(bool allowMark) {
    d->allowMark = allowMark;
    emit allowMarkChanged(allowMark);
}

void VlParticipantsImpl::setApplySpeaker(bool applySpeaker) {
    d->applySpeaker = applySpeaker;
    emit applySpeakerChanged(applySpeaker);
}
