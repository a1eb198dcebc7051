// VlSystemSettingMgr: manager of the settings window (context property
// "O_SystemSettingMgr"). Openers set the page to open on (initPageKey) and
// the audio container's sub-page (audioInitPageKey), then call show(). While
// the window is really shown the hub's sig_systemSettingShowed carries true,
// after it has really closed false.
//
// Thread: the UI thread.
#pragma once

#include <QString>

#include "shell/vlquickwinmgr.h"

class VlSystemSettingMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(QString initPageKey READ initPageKey WRITE setInitPageKey NOTIFY initPageKeyChanged)
    Q_PROPERTY(QString audioInitPageKey READ audioInitPageKey WRITE setAudioInitPageKey NOTIFY audioInitPageKeyChanged)
public:
    static VlSystemSettingMgr* createInstance();
    static VlSystemSettingMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlSystemSettingMgr() override;

    QString initPageKey() const { return m_initPageKey; }
    QString audioInitPageKey() const { return m_audioInitPageKey; }
    // Store and always emit, also for the same value.
    void setInitPageKey(const QString& key);
    void setAudioInitPageKey(const QString& key);

    Q_INVOKABLE void deleteObj();

    void onHidden() override;
    void onShown() override;
    void createWindow() override;

signals:
    void initPageKeyChanged(QString str);
    void audioInitPageKeyChanged(QString str);

private:
    explicit VlSystemSettingMgr(QObject* parent = nullptr);
    QString m_initPageKey = QStringLiteral("Page_NormalSetting");
    QString m_audioInitPageKey = QStringLiteral("PhoneCallContent");
};
