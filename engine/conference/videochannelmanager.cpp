/*
 * Holds the video channels of one participant in a map keyed by media id. Setters that address a
 * channel by id change an existing entry and return 0 for an unknown one; only AddChannel creates
 * entries. State 2 is singled out: HasStateDone looks for it and ClearStateDone announces its end
 * to the conference.
 */
#include "conference/videochannelmanager.h"

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"

CVideoChannelManager::~CVideoChannelManager() { m_channels.clear(); }

int CVideoChannelManager::IsRecvVideo() const {
    for (const auto& entry : m_channels) {
        if (entry.second.Receiving) return 1;
    }
    return 0;
}

int CVideoChannelManager::IsRecvVideo(BYTE mediaId) const {
    auto it = m_channels.find(mediaId);
    return it != m_channels.end() ? it->second.Receiving : 0;
}

// A channel with the same media id is replaced whole, its state and receive mark included.
void CVideoChannelManager::AddChannel(const VideoChannel& channel) { m_channels[channel.MediaID] = channel; }

void CVideoChannelManager::RemoveChannel(BYTE mediaId) { m_channels.erase(mediaId); }

void CVideoChannelManager::Clear() { m_channels.clear(); }

// Sends state 0 for each channel in state 2 but leaves the map as it is: the local states still
// read 2 afterwards. Without a writer nothing more is sent.
void CVideoChannelManager::ClearStateDone(DWORD userId, IConfDataContainer* container) const {
    if (container == nullptr) return;
    for (const auto& entry : m_channels) {
        if (entry.second.State != 2) continue;
        IConfMsgWriter* writer = container->GetMsgWriter();
        if (writer == nullptr) return;
        writer->WriteUserVideoState(userId, static_cast<BYTE>(entry.first), 0);
    }
}

int CVideoChannelManager::ModifyChannel(BYTE mediaId, const VideoChannel& channel) {
    auto it = m_channels.find(mediaId);
    if (it == m_channels.end()) return 0;
    it->second = channel;
    return 1;
}

int CVideoChannelManager::GetChannel(BYTE mediaId, VideoChannel& out) const {
    auto it = m_channels.find(mediaId);
    if (it == m_channels.end()) return 0;
    out = it->second;
    return 1;
}

// 255 marks an unknown id, so it can be told from the states 0 and 2.
BYTE CVideoChannelManager::GetChannelState(BYTE mediaId) const {
    auto it = m_channels.find(mediaId);
    return it != m_channels.end() ? it->second.State : 255;
}

int CVideoChannelManager::SetChannelState(BYTE mediaId, BYTE state) {
    auto it = m_channels.find(mediaId);
    if (it == m_channels.end()) return 0;
    it->second.State = state;
    return 1;
}

int CVideoChannelManager::SetChannelDevIndex(BYTE mediaId, int deviceIndex) {
    auto it = m_channels.find(mediaId);
    if (it == m_channels.end()) return 0;
    it->second.DevIndex = static_cast<DWORD>(deviceIndex);
    return 1;
}

int CVideoChannelManager::HasStateDone() const {
    for (const auto& entry : m_channels) {
        if (entry.second.State == 2) return 1;
    }
    return 0;
}

DWORD CVideoChannelManager::GetChannelCount() const { return static_cast<DWORD>(m_channels.size()); }

// Gives direct access, so callers can change channels in place, as
// CUserManager::ResetVideoRecvState does.
CVideoChannelManager::ChannelMap& CVideoChannelManager::GetChannelMap() { return m_channels; }

const CVideoChannelManager::ChannelMap& CVideoChannelManager::GetChannelMap() const { return m_channels; }
