// MeetingSettingImpl: the meeting page's object: the defaults of meetings the
// user hosts (participants join muted, speaking needs the host's grant).
// Saving stores them in the program's MeetingSetting; saving as the host of
// the meeting under way also sends them to the room.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <memory>

class MeetingSettingImplPrivate;

class MeetingSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool joinMute READ joinMute WRITE setJoinMute NOTIFY joinMuteChanged)
    Q_PROPERTY(bool applyTalk READ applyTalk WRITE setApplyTalk NOTIFY applyTalkChanged)
public:
    explicit MeetingSettingImpl(QObject* parent = nullptr);
    ~MeetingSettingImpl() override;

    bool joinMute() const;
    bool applyTalk() const;

signals:
    void joinMuteChanged(bool bol);
    void applyTalkChanged(bool bol);

public:
    // Store and always emit.
    Q_INVOKABLE void setJoinMute(bool bol);
    Q_INVOKABLE void setApplyTalk(bool bol);
    Q_INVOKABLE bool load();
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool reset();

private:
    std::unique_ptr<MeetingSettingImplPrivate> d;
};
