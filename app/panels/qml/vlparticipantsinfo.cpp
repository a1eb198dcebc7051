/*
 * Defines the storage behind the participant and channel holders, with both channel kinds sharing
 * one private layout. The destructors are defined here because unique_ptr needs the complete
 * private classes.
 */
#include "panels/qml/vlparticipantsinfo.h"

#include <QString>
#include <array>
#include <cstdint>
#include <map>

class VlChannelInfoPrivate {
public:
    std::array<uint32_t, 6> numbers{};
    QString text;
};

class VlParticipantsInfoPrivate {
public:
    std::array<uint32_t, 16> numbers{};
    uint8_t flag = 1;
    uint32_t number = 0;
    // The map owns its channels, so erasing an entry deletes that channel.
    std::map<int, std::unique_ptr<VlVideoChannelInfo>> videoChannels;
    // Held by value and without a parent, so it is destroyed exactly once, with this record.
    VlAudioChannelInfo audioChannel;
    std::array<QString, 10> texts;
};

VlVideoChannelInfo::VlVideoChannelInfo(QObject* parent)
    : QObject(parent), d(std::make_unique<VlChannelInfoPrivate>()) {}
VlVideoChannelInfo::~VlVideoChannelInfo() = default;

VlAudioChannelInfo::VlAudioChannelInfo(QObject* parent)
    : QObject(parent), d(std::make_unique<VlChannelInfoPrivate>()) {}
VlAudioChannelInfo::~VlAudioChannelInfo() = default;

VlParticipantsInfo::VlParticipantsInfo(QObject* parent)
    : QObject(parent), d(std::make_unique<VlParticipantsInfoPrivate>()) {}
VlParticipantsInfo::~VlParticipantsInfo() = default;
