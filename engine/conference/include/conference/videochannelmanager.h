// The table of one participant's video channels, keyed by media id.
#pragma once

#include <map>

#include "conference/mediachannels.h"

class IConfDataContainer;

class CVideoChannelManager {
public:
    using ChannelMap = std::map<DWORD, VideoChannel>;

    CVideoChannelManager() = default;
    CVideoChannelManager(const CVideoChannelManager& other) = default;
    CVideoChannelManager& operator=(const CVideoChannelManager& other) = default;
    // Records holding a table move without copying it (a vector of them grows
    // by moving only when this cannot throw).
    CVideoChannelManager(CVideoChannelManager&& other) noexcept = default;
    CVideoChannelManager& operator=(CVideoChannelManager&& other) noexcept = default;
    virtual ~CVideoChannelManager();

    virtual int IsRecvVideo() const;
    virtual int IsRecvVideo(BYTE mediaId) const;
    virtual void AddChannel(const VideoChannel& channel);
    virtual void RemoveChannel(BYTE mediaId);
    virtual void Clear();
    // Tells the room that every open (state 2) channel is closed, in ascending
    // media id, through the container's message writer; nothing without a
    // container. The table is not changed.
    virtual void ClearStateDone(DWORD userId, IConfDataContainer* container) const;
    virtual int ModifyChannel(BYTE mediaId, const VideoChannel& channel);
    virtual int GetChannel(BYTE mediaId, VideoChannel& out) const;
    // 255 when there is no such channel.
    virtual BYTE GetChannelState(BYTE mediaId) const;
    virtual int SetChannelState(BYTE mediaId, BYTE state);
    virtual int SetChannelDevIndex(BYTE mediaId, int deviceIndex);
    virtual int HasStateDone() const;
    virtual DWORD GetChannelCount() const;
    virtual ChannelMap& GetChannelMap();
    const ChannelMap& GetChannelMap() const;

    int CurrentIndex = -1;  // carried with copies; the table does not use it

private:
    ChannelMap m_channels;
};
