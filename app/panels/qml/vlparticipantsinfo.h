// Plain holders of one participant's record for the participants panel:
// the participant, one video channel, one audio channel. Nothing reads or
// writes their fields yet.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <memory>

class VlParticipantsInfoPrivate;
class VlChannelInfoPrivate;

class VlVideoChannelInfo : public QObject {
public:
    explicit VlVideoChannelInfo(QObject* parent = nullptr);
    ~VlVideoChannelInfo() override;

private:
    std::unique_ptr<VlChannelInfoPrivate> d;
};

class VlAudioChannelInfo : public QObject {
public:
    explicit VlAudioChannelInfo(QObject* parent = nullptr);
    ~VlAudioChannelInfo() override;

private:
    std::unique_ptr<VlChannelInfoPrivate> d;
};

class VlParticipantsInfo : public QObject {
public:
    explicit VlParticipantsInfo(QObject* parent = nullptr);
    ~VlParticipantsInfo() override;

private:
    std::unique_ptr<VlParticipantsInfoPrivate> d;
};
