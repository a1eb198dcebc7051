// The QML that the in-meeting QML panels: participants and polls publish to the program's engine.
//
// Thread: the UI thread.
#pragma once

class QmlRegistry;

// The names a panel's manager is known by, written only here: its class name
// in the program's orders of creation and deletion, and the context property
// ("O_...") its QML documents use.
struct QmlPanelName {
    const char* manager;
    const char* property;
};

namespace qmlpanels {
inline constexpr QmlPanelName kParticipantsWindow{"VlParticipantsWinMgr", "O_vlParticipantsWinMgr"};
inline constexpr QmlPanelName kParticipants{"ParticipantsMgr", "O_ParticipantsMgr"};
inline constexpr QmlPanelName kPollsWindow{"PollsWinMgr", "O_PollsWinMgr"};
inline constexpr QmlPanelName kPollTipsWindow{"PollsTipsWinMgr", "O_PollsTipsWinMgr"};
inline constexpr QmlPanelName kPolls{"PollsImpl", "O_PollsImpl"};
}  // namespace qmlpanels

void registerQmlPanelsQml(QmlRegistry& registry);
