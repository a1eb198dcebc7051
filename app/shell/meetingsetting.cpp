/*
 * Stores two meeting defaults and emits only when a value really differs, so writing back the
 * current value from a change slot ends there.
 */
#include "shell/meetingsetting.h"

MeetingSetting::MeetingSetting(QObject* parent) : QObject(parent) {}

void MeetingSetting::setAudioDefaultMute(bool mute) {
    if (m_audioDefaultMute == mute) return;
    m_audioDefaultMute = mute;
    emit audioDefaultMuteChanged(mute);
}

void MeetingSetting::setAudioNeedGranted(bool granted) {
    if (m_audioNeedGranted == granted) return;
    m_audioNeedGranted = granted;
    emit audioNeedGrantedChanged(granted);
}
