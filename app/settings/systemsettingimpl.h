// SystemSettingImpl: the settings window content's object: builds the page
// list (general, meeting while signed in, video, audio, recording).
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class SystemNavigationModel;

class SystemSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool r7Join READ r7Join WRITE setR7Join NOTIFY r7JoinChanged)
public:
    explicit SystemSettingImpl(QObject* parent = nullptr);
    ~SystemSettingImpl() override;

    // Owned by this object.
    Q_INVOKABLE SystemNavigationModel* getModel() const { return m_model; }
    Q_INVOKABLE void setInitPageKey(QString strKey);
    // Rebuilds the page list; true.
    Q_INVOKABLE bool loadNavigationList();

    // Always false; writing only emits.
    bool r7Join() const { return false; }
    void setR7Join(bool bol) { emit r7JoinChanged(bol); }

signals:
    void r7JoinChanged(bool bol);

private:
    SystemNavigationModel* m_model;
};
