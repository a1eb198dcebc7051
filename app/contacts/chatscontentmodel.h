// ChatsContentModel: one conversation's messages, oldest first, as the chat
// window shows them (QML type ChatsContentModel). Rows are owned by the
// model and freed with deleteLater. Consecutive messages at most 60 s apart
// share a time group (groupTime). When the model's parent is a chat list
// row, appending a message makes it that row's last message.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

class ChatsContentModelData;

class ChatsContentModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(qulonglong clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
    Q_PROPERTY(bool chatsAtEnd READ chatsAtEnd WRITE setChatsAtEnd NOTIFY chatsAtEndChanged)
public:
    enum Roles {
        ClientIdRole = Qt::UserRole + 1,
        ClientNameRole,
        MsgContentRole,
        MsgIdRole,
        MsgTimeRole,
        GroupTimeRole,
        MsgStateRole,
        ChatsTypeRole,
        MsgGuidRole,
    };
    static constexpr qint64 kGroupGapSecs = 60;

    explicit ChatsContentModel(QObject* parent = nullptr);
    ~ChatsContentModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    qulonglong clientId() const { return m_clientId; }
    bool chatsAtEnd() const { return m_chatsAtEnd; }
    void setClientId(qulonglong v);
    void setChatsAtEnd(bool v);

    Q_INVOKABLE int count() const { return m_rows.size(); }
    bool appendMsg(const ChatsContentModelData& msg);
    bool prependMsg(const ChatsContentModelData& msg);
    bool removeMsgAt(int index);
    bool updateMsgAt(int index, const ChatsContentModelData& msg);
    bool setMsgRole(const QVariant& match, int role, const QVariant& value);
    int indexOfMatch(const QVariant& match) const;
    ChatsContentModelData* findMsgByGuid(const QString& guid) const;
    bool removeMsgByGuid(const QString& guid);
    int indexOfMsgId(qint64 msgId) const;
    ChatsContentModelData* msgAt(int index) const;
    // msgId of the oldest row with an id; 0 when none has one.
    qint64 firstMsgId() const;
    void clear();

signals:
    void clientIdChanged(qulonglong id);
    void chatsAtEndChanged(bool atEnd);

private:
    ChatsContentModelData* makeRow(const ChatsContentModelData& msg);
    QList<ChatsContentModelData*> m_rows;
    qulonglong m_clientId = 0;
    bool m_chatsAtEnd = true;
};
