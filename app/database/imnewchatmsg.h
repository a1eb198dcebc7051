// ImNewChatMsg: one conversation's summary in the chat list, as a value
// (copyable, held in QVector and carried in QVariants). msgSource is a plain
// int (0 one-to-one, 1 group).
//
// Thread: any; a copy belongs to the thread that holds it.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

class ImNewChatMsg : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong destId READ destId WRITE setDestId NOTIFY destIdChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(int msgSource READ msgSource WRITE setMsgSource NOTIFY msgSourceChanged)
    Q_PROPERTY(uint newMsgCount READ newMsgCount WRITE setNewMsgCount NOTIFY newMsgCountChanged)
    Q_PROPERTY(qulonglong lastMsgId READ lastMsgId WRITE setLastMsgId NOTIFY lastMsgIdChanged)
    Q_PROPERTY(QString localMsgUuid READ localMsgUuid WRITE setLocalMsgUuid NOTIFY localMsgUuidChanged)
public:
    explicit ImNewChatMsg(QObject* parent = nullptr);
    // A copy has no parent and emits nothing.
    ImNewChatMsg(const ImNewChatMsg& other);
    // Calls every setter with the source's value: one change signal per
    // value that differs.
    ImNewChatMsg& operator=(const ImNewChatMsg& other);
    ~ImNewChatMsg() override;

    // Registers the record and its QVector form as meta types (idempotent).
    static void registerMetaTypes();

    qulonglong destId() const;
    const QString& displayName() const;
    int msgSource() const;
    uint newMsgCount() const;
    qulonglong lastMsgId() const;
    const QString& localMsgUuid() const;

    void setDestId(qulonglong v);
    void setDisplayName(const QString& v);
    void setMsgSource(int v);
    void setNewMsgCount(uint v);
    void setLastMsgId(qulonglong v);
    void setLocalMsgUuid(const QString& v);

signals:
    void destIdChanged(qulonglong destId);
    void displayNameChanged(QString displayName);
    void msgSourceChanged(int msgSource);
    void newMsgCountChanged(uint newMsgCount);
    void lastMsgIdChanged(qulonglong lastMsgId);
    void localMsgUuidChanged(QString localMsgUuid);

private:
    struct Data;
    std::unique_ptr<Data> m_d;
};

Q_DECLARE_METATYPE(ImNewChatMsg)
Q_DECLARE_METATYPE(QVector<ImNewChatMsg>)
