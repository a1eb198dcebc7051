// Helpers the MeetingUI sources share (meetingui.cpp and its parts
// meetinguidevices.cpp, meetinguimodes.cpp, meetinguiparticipants.cpp,
// meetinguiremotecontrol.cpp). A source takes them with
// `using namespace MeetingUiShared;`: cmake/group_sources.py sees that
// directive and combines such a source only with others that have it, so
// these names never meet another source's file-local `text` in one object.
#pragma once

#include <QString>

#include "shell/cvllanguagemanager.h"

namespace MeetingUiShared {

inline QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

constexpr int kNoScreen = 0xFFFF;
constexpr int kToastMs = 1500;

}  // namespace MeetingUiShared
