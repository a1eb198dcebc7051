// VlSystemSettingMgr: manager of the VlSystemSettingWin window (context property); until
// the settings issue lands, its document is a titled window.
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
    void setInitPageKey(const QString& key);
    void setAudioInitPageKey(const QString& key);
    void onHidden() override {}
    void createWindow() override;

signals:
    void initPageKeyChanged(QString key);
    void audioInitPageKeyChanged(QString key);

private:
    explicit VlSystemSettingMgr(QObject* parent = nullptr);
    QString m_initPageKey;
    QString m_audioInitPageKey;
};
