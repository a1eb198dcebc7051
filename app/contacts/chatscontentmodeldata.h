// ChatsContentModelData: one message of a conversation as the chat window
// shows it (QML type ChatsContentModelData; also used by value: a stack
// object filled and handed to the model, which copies it). clientId is a
// 64-bit user id. msgState: 0 sent or received, 1 being sent, 2 failed;
// chatsType: 0 the user's own message, 1 someone else's.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class ChatsContentModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
    Q_PROPERTY(QString clientName READ clientName WRITE setClientName NOTIFY clientNameChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(qlonglong msgId READ msgId WRITE setMsgId NOTIFY msgIdChanged)
    Q_PROPERTY(QDateTime msgTime READ msgTime WRITE setMsgTime NOTIFY msgTimeChanged)
    Q_PROPERTY(QString msgGuid READ msgGuid WRITE setMsgGuid NOTIFY msgGuidChanged)
    Q_PROPERTY(QDateTime groupTime READ groupTime WRITE setGroupTime NOTIFY groupTimeChanged)
    Q_PROPERTY(int msgState READ msgState WRITE setMsgState NOTIFY msgStateChanged)
    Q_PROPERTY(int chatsType READ chatsType WRITE setChatsType NOTIFY chatsTypeChanged)
public:
    explicit ChatsContentModelData(QObject* parent = nullptr);
    // A copy without parent; emits nothing.
    ChatsContentModelData(const ChatsContentModelData& other);
    ~ChatsContentModelData() override;
    // Sets all nine values through the setters.
    void copyFrom(const ChatsContentModelData& other);
    bool operator==(const ChatsContentModelData& other) const;
    bool operator!=(const ChatsContentModelData& other) const { return !(*this == other); }

    qulonglong clientId() const;
    QString clientName() const;
    QString content() const;
    qlonglong msgId() const;
    QDateTime msgTime() const;
    QDateTime groupTime() const;
    int msgState() const;
    int chatsType() const;
    QString msgGuid() const;

    // content, msgId and msgTime emit only on a change; the others always.
    void setClientId(qulonglong v);
    void setClientName(const QString& v);
    void setContent(const QString& v);
    void setMsgId(qlonglong v);
    void setMsgTime(const QDateTime& v);
    void setGroupTime(const QDateTime& v);
    void setMsgState(int v);
    void setChatsType(int v);
    void setMsgGuid(const QString& v);

signals:
    void clientIdChanged(qulonglong id);
    void clientNameChanged(QString name);
    void contentChanged(QString content);
    void msgIdChanged(qlonglong msgId);
    void msgTimeChanged(QDateTime msgTime);
    void groupTimeChanged(QDateTime groupTime);
    void msgStateChanged(int state);
    void chatsTypeChanged(int chatsType);
    void msgGuidChanged(QString msgGuid);

private:
    struct Data;
    std::unique_ptr<Data> m_d;
};
