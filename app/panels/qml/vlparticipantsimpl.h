// VlParticipantsImpl: the state of the participants panel - the four flags of
// its action bar (each setter notifies on every call, also with an unchanged
// value) and a participants model of its own.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <memory>

class ParticipantsModel;
class VlParticipantsImplPrivate;

class VlParticipantsImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allMute READ allMute WRITE setAllMute NOTIFY allMuteChanged)
    Q_PROPERTY(bool lockRoom READ lockRoom WRITE setLockRoom NOTIFY lockRoomChanged)
    Q_PROPERTY(bool allowMark READ allowMark WRITE setAllowMark NOTIFY allowMarkChanged)
    Q_PROPERTY(bool applySpeaker READ applySpeaker WRITE setApplySpeaker NOTIFY applySpeakerChanged)
public:
    explicit VlParticipantsImpl(QObject* parent = nullptr);
    ~VlParticipantsImpl() override;

    bool allMute() const;
    bool lockRoom() const;
    bool allowMark() const;
    bool applySpeaker() const;

    // The object's own model, owned by it.
    Q_INVOKABLE ParticipantsModel* getParticipantsModel() const;

public slots:
    void setAllMute(bool allMute);
    void setLockRoom(bool lockRoom);
    void setAllowMark(bool allowMark);
    void setApplySpeaker(bool applySpeaker);

signals:
    void allMuteChanged(bool allMute);
    void lockRoomChanged(bool lockRoom);
    void allowMarkChanged(bool allowMark);
    void applySpeakerChanged(bool applySpeaker);

private:
    std::unique_ptr<VlParticipantsImplPrivate> d;
};
