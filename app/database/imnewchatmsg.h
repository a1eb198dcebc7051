// ImNewChatMsg: one conversation's summary in the chat list, as a value
// (copyable, held in QVector). msgSource is a plain int (0 one-to-one,
// 1 group).
//
// Thread: any; a copy belongs to the thread that holds it.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class ImNewChatMsg : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong destId READ destId WRITE setDestId)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName)
    Q_PROPERTY(int msgSource READ msgSource WRITE setMsgSource)
    Q_PROPERTY(uint newMsgCount READ newMsgCount WRITE setNewMsgCount)
    Q_PROPERTY(qulonglong lastMsgId READ lastMsgId WRITE setLastMsgId)
    Q_PROPERTY(QString localMsgUuid READ localMsgUuid WRITE setLocalMsgUuid)
public:
    explicit ImNewChatMsg(QObject* parent = nullptr);
    ImNewChatMsg(const ImNewChatMsg& other);
    ImNewChatMsg& operator=(const ImNewChatMsg& other);
    ~ImNewChatMsg() override;

    qulonglong destId() const;
    QString displayName() const;
    int msgSource() const;
    uint newMsgCount() const;
    qulonglong lastMsgId() const;
    QString localMsgUuid() const;

    void setDestId(qulonglong v);
    void setDisplayName(const QString& v);
    void setMsgSource(int v);
    void setNewMsgCount(uint v);
    void setLastMsgId(qulonglong v);
    void setLocalMsgUuid(const QString& v);

private:
    struct Data;
    std::unique_ptr<Data> m_d;
};
