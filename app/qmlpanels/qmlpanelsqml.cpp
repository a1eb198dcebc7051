/*
 * Hands the panels' classes to the registry under the names QML uses: models and plain objects as
 * types, the process-wide objects as singletons and again as properties.
 */
#include "qmlpanels/qmlpanelsqml.h"

#include "qmlpanels/participantsmgr.h"
#include "qmlpanels/participantsmodel.h"
#include "qmlpanels/pollsimpl.h"
#include "qmlpanels/pollslaunchmodel.h"
#include "qmlpanels/pollslistitemmodeldata.h"
#include "qmlpanels/pollslistmodel.h"
#include "qmlpanels/pollsoptionmodel.h"
#include "qmlpanels/pollstipsimpl.h"
#include "qmlpanels/pollstipswinmgr.h"
#include "qmlpanels/pollswinmgr.h"
#include "qmlpanels/vlparticipantswinmgr.h"
#include "shell/qmlregistry.h"

void registerQmlPanelsQml(QmlRegistry& registry) {
    // The names are plain strings: renaming a class does not change them, and a changed string
    // must be changed in the QML documents as well.
    registry.type<ParticipantsModel>("ParticipantsModel");
    registry.type<PollsListModel>("PollsListModel");
    registry.type<PollsOptionModel>("PollsOptionModel");
    registry.type<PollsLaunchModel>("PollsLaunchModel");
    registry.type<PollsListItemModelData>("PollsListItemModelData");
    registry.type<PollsTipsImpl>("PollsTipsImpl");
    registry.singleton<VlParticipantsWinMgr>("VlParticipantsWinMgr");
    registry.singleton<ParticipantsMgr>("ParticipantsMgr");
    registry.singleton<PollsWinMgr>("PollsWinMgr");
    registry.singleton<PollsTipsWinMgr>("PollsTipsWinMgr");
    registry.singleton<PollsImpl>("PollsImpl");
    // The same five classes as the singletons above. The first name has a lower-case "vl" after
    // "O_", while the others keep the class's spelling.
    registry.property<VlParticipantsWinMgr>("O_vlParticipantsWinMgr");
    registry.property<ParticipantsMgr>("O_ParticipantsMgr");
    registry.property<PollsWinMgr>("O_PollsWinMgr");
    registry.property<PollsTipsWinMgr>("O_PollsTipsWinMgr");
    registry.property<PollsImpl>("O_PollsImpl");
}
