// MessageSettingImpl: the message page's object: show the count of new chat
// messages, save chat messages, and the folder they are saved in.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class MessageSettingImplPrivate;

class MessageSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showNewMsg READ showNewMsg WRITE setShowNewMsg NOTIFY showNewMsgChanged)
    Q_PROPERTY(bool autoSaveMsg READ autoSaveMsg WRITE setAutoSaveMsg NOTIFY autoSaveMsgChanged)
    Q_PROPERTY(QString msgPath READ msgPath WRITE setMsgPath NOTIFY msgPathChanged)
public:
    explicit MessageSettingImpl(QObject* parent = nullptr);
    ~MessageSettingImpl() override;

    bool showNewMsg() const;
    bool autoSaveMsg() const;
    QString msgPath() const;
    // Store and always emit.
    Q_INVOKABLE void setShowNewMsg(bool bol);
    Q_INVOKABLE void setAutoSaveMsg(bool bol);
    Q_INVOKABLE void setMsgPath(QString str);

    Q_INVOKABLE bool load();
    // Stores the values and tells the chat views (sig_setting_messageChanged).
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool reset();

    // The folder dialog's start and answer.
    Q_INVOKABLE QUrl folderUrl(const QString& path) const;
    Q_INVOKABLE QString localPath(const QUrl& url) const;

    // The folder an empty stored path stands for: the per-user data folder's "Chat".
    static QString defaultFolder();

signals:
    void showNewMsgChanged(bool bol);
    void autoSaveMsgChanged(bool bol);
    void msgPathChanged(QString str);

private:
    std::unique_ptr<MessageSettingImplPrivate> d;
};
