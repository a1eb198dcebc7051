// MeetingSetting: the meeting defaults the settings pages edit (join muted,
// speaking needs the host's grant). ConfigMgr owns, fills and saves it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class MeetingSetting : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool audioDefaultMute READ audioDefaultMute WRITE setAudioDefaultMute NOTIFY audioDefaultMuteChanged)
    Q_PROPERTY(bool audioNeedGranted READ audioNeedGranted WRITE setAudioNeedGranted NOTIFY audioNeedGrantedChanged)
public:
    explicit MeetingSetting(QObject* parent = nullptr);
    bool audioDefaultMute() const { return m_audioDefaultMute; }
    bool audioNeedGranted() const { return m_audioNeedGranted; }
    void setAudioDefaultMute(bool mute);
    void setAudioNeedGranted(bool granted);

signals:
    void audioDefaultMuteChanged(bool mute);
    void audioNeedGrantedChanged(bool granted);

private:
    bool m_audioDefaultMute = false;
    bool m_audioNeedGranted = false;
};
