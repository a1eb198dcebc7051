// NormalSettingImpl: the general page's object: start with the desktop
// session (the autostart entry), sign in automatically (offered only while an
// account is signed in), and keeps the values being edited until save().
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <memory>

class NormalSettingImplPrivate;

class NormalSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool autoRun READ autoRun WRITE setAutoRun NOTIFY autoRunChanged)
    Q_PROPERTY(bool autoLogin READ autoLogin WRITE setAutoLogin NOTIFY autoLoginChanged)
    Q_PROPERTY(bool autoLoginEnable READ autoLoginEnable NOTIFY autoLoginEnableChanged)
public:
    explicit NormalSettingImpl(QObject* parent = nullptr);
    ~NormalSettingImpl() override;

    Q_INVOKABLE bool autoRun() const;
    bool autoLogin() const;
    bool autoLoginEnable() const;
    // Store and always emit.
    Q_INVOKABLE void setAutoRun(bool bol);
    Q_INVOKABLE void setAutoLogin(bool bol);

    Q_INVOKABLE bool load();
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool reset();

signals:
    void autoRunChanged(bool bol);
    void autoLoginChanged(bool bol);
    void autoLoginEnableChanged(bool bol);

private:
    std::unique_ptr<NormalSettingImplPrivate> d;
    friend class NormalSettingImplPrivate;
};
