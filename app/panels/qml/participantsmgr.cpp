/*
 * Keeps one manager for the process, made by the first createInstance and gone after
 * destroyInstance; getInstance gives null outside that span.
 */
#include "panels/qml/participantsmgr.h"

#include "panels/qml/participantsmodel.h"

namespace {
ParticipantsMgr* g_instance = nullptr;
}

ParticipantsMgr* ParticipantsMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new ParticipantsMgr;
    return g_instance;
}

ParticipantsMgr* ParticipantsMgr::getInstance() { return g_instance; }

void ParticipantsMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// The model is a QObject child, so it is freed with the manager.
ParticipantsMgr::ParticipantsMgr(QObject* parent) : QObject(parent), m_model(new ParticipantsModel(this)) {}

ParticipantsMgr::~ParticipantsMgr() = default;
