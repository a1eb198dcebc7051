/*
 * Tells the registry what the participants and polls panels offer to QML. Models and helper
 * objects are registered as types, which documents can create for themselves, while each manager
 * is registered as one shared object and reached through a context property.
 */
#include "panels/qml/qmlpanelsqml.h"

#include "panels/qml/participantsmgr.h"
#include "panels/qml/participantsmodel.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollslaunchmodel.h"
#include "panels/qml/pollslistitemmodeldata.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollsoptionmodel.h"
#include "panels/qml/pollstipsimpl.h"
#include "panels/qml/pollstipswinmgr.h"
#include "panels/qml/pollswinmgr.h"
#include "panels/qml/vlparticipantswinmgr.h"
#include "shell/qmlregistry.h"

namespace {

// A panel's manager, made and deleted in the program's orders and published
// under its property name.
template <typename T>
void publish(QmlRegistry& registry, const QmlPanelName& name) {
    // Both names come from one QmlPanelName entry, so a manager cannot be paired with another
    // panel's property by a slip here.
    registry.singleton<T>(name.manager);
    registry.property<T>(name.property);
}

}  // namespace

void registerQmlPanelsQml(QmlRegistry& registry) {
    // The string is the name QML documents write, so it has to stay in step with them when a class
    // is renamed.
    registry.type<ParticipantsModel>("ParticipantsModel");
    registry.type<PollsListModel>("PollsListModel");
    registry.type<PollsOptionModel>("PollsOptionModel");
    registry.type<PollsLaunchModel>("PollsLaunchModel");
    registry.type<PollsListItemModelData>("PollsListItemModelData");
    registry.type<PollsTipsImpl>("PollsTipsImpl");
    publish<VlParticipantsWinMgr>(registry, qmlpanels::kParticipantsWindow);
    publish<ParticipantsMgr>(registry, qmlpanels::kParticipants);
    publish<PollsWinMgr>(registry, qmlpanels::kPollsWindow);
    publish<PollsTipsWinMgr>(registry, qmlpanels::kPollTipsWindow);
    publish<PollsImpl>(registry, qmlpanels::kPolls);
}
