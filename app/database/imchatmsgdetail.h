// ImChatMsgDetail: one chat message as a value (copyable, held in QVector
// and carried in QVariants). The IM enumerations (message kind, source,
// device kind) are plain ints, as the chat database stores them. A message
// the user did not send keeps " " (one blank) as its local GUID.
//
// Thread: any; a copy belongs to the thread that holds it.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

class ImChatMsgDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong srcUserId READ srcUserId WRITE setSrcUserId NOTIFY srcUserIdChanged)
    Q_PROPERTY(qulonglong msgId READ msgId WRITE setMsgId NOTIFY msgIdChanged)
    Q_PROPERTY(qulonglong msgTime READ msgTime WRITE setMsgTime NOTIFY msgTimeChanged)
    Q_PROPERTY(int msgType READ msgType WRITE setMsgType NOTIFY msgTypeChanged)
    Q_PROPERTY(QString msgContent READ msgContent WRITE setMsgContent NOTIFY msgContentChanged)
    Q_PROPERTY(int msgSource READ msgSource WRITE setMsgSource NOTIFY msgSourceChanged)
    Q_PROPERTY(int srcUserDeviceType READ srcUserDeviceType WRITE setSrcUserDeviceType NOTIFY srcUserDeviceTypeChanged)
    Q_PROPERTY(qulonglong destUserId READ destUserId WRITE setDestUserId NOTIFY destUserIdChanged)
    Q_PROPERTY(qulonglong meetingId READ meetingId WRITE setMeetingId NOTIFY meetingIdChanged)
    Q_PROPERTY(qulonglong groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(QString localMsgUuid READ localMsgUuid WRITE setLocalMsgUuid NOTIFY localMsgUuidChanged)
public:
    explicit ImChatMsgDetail(QObject* parent = nullptr);
    // A copy has no parent and emits nothing.
    ImChatMsgDetail(const ImChatMsgDetail& other);
    // Calls every setter with the source's value: one change signal per
    // value that differs.
    ImChatMsgDetail& operator=(const ImChatMsgDetail& other);
    ~ImChatMsgDetail() override;

    // Registers the record and its QVector form as meta types (idempotent).
    static void registerMetaTypes();

    qulonglong srcUserId() const;
    qulonglong msgId() const;
    qulonglong msgTime() const;
    int msgType() const;
    const QString& msgContent() const;
    int msgSource() const;
    int srcUserDeviceType() const;
    qulonglong destUserId() const;
    qulonglong meetingId() const;
    qulonglong groupId() const;
    const QString& localMsgUuid() const;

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

signals:
    void srcUserIdChanged(qulonglong srcUserId);
    void msgIdChanged(qulonglong msgId);
    void msgTypeChanged(int msgType);
    void msgContentChanged(QString msgContent);
    void msgTimeChanged(qulonglong msgTime);
    void msgSourceChanged(int msgSource);
    void srcUserDeviceTypeChanged(int srcUserDeviceType);
    void destUserIdChanged(qulonglong destUserId);
    void meetingIdChanged(qulonglong meetingId);
    void groupIdChanged(qulonglong groupId);
    void localMsgUuidChanged(QString localMsgUuid);

private:
    struct Data;
    std::unique_ptr<Data> m_d;
};

Q_DECLARE_METATYPE(ImChatMsgDetail)
Q_DECLARE_METATYPE(QVector<ImChatMsgDetail>)
