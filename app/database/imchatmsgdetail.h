// ImChatMsgDetail: one chat message as a value (copyable, held in QVector).
// The IM enumerations (message kind, source, device kind) are plain ints, as
// the chat database stores them.
//
// Thread: any; a copy belongs to the thread that holds it.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class ImChatMsgDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong srcUserId READ srcUserId WRITE setSrcUserId)
    Q_PROPERTY(qulonglong msgId READ msgId WRITE setMsgId)
    Q_PROPERTY(qulonglong msgTime READ msgTime WRITE setMsgTime)
    Q_PROPERTY(int msgType READ msgType WRITE setMsgType)
    Q_PROPERTY(QString msgContent READ msgContent WRITE setMsgContent)
    Q_PROPERTY(int msgSource READ msgSource WRITE setMsgSource)
    Q_PROPERTY(int srcUserDeviceType READ srcUserDeviceType WRITE setSrcUserDeviceType)
    Q_PROPERTY(qulonglong destUserId READ destUserId WRITE setDestUserId)
    Q_PROPERTY(qulonglong meetingId READ meetingId WRITE setMeetingId)
    Q_PROPERTY(qulonglong groupId READ groupId WRITE setGroupId)
    Q_PROPERTY(QString localMsgUuid READ localMsgUuid WRITE setLocalMsgUuid)
public:
    explicit ImChatMsgDetail(QObject* parent = nullptr);
    ImChatMsgDetail(const ImChatMsgDetail& other);
    ImChatMsgDetail& operator=(const ImChatMsgDetail& other);
    ~ImChatMsgDetail() override;

    qulonglong srcUserId() const;
    qulonglong msgId() const;
    qulonglong msgTime() const;
    int msgType() const;
    QString msgContent() const;
    int msgSource() const;
    int srcUserDeviceType() const;
    qulonglong destUserId() const;
    qulonglong meetingId() const;
    qulonglong groupId() const;
    QString localMsgUuid() const;

    void setSrcUserId(qulonglong v);
    void setMsgId(qulonglong v);
    void setMsgTime(qulonglong v);
    void setMsgType(int v);
    void setMsgContent(const QString& v);
    void setMsgSource(int v);
    void setSrcUserDeviceType(int v);
    void setDestUserId(qulonglong v);
    void setMeetingId(qulonglong v);
    void setGroupId(qulonglong v);
    void setLocalMsgUuid(const QString& v);

private:
    struct Data;
    std::unique_ptr<Data> m_d;
};
