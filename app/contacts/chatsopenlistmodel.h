// ChatsOpenListModel: the chats open in the chat window (its left-hand
// list), index 0 at the top; QML type ChatsOpenListModel. Each entry is an
// OpenChatItem owned by the model. Ids are 64-bit.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QVector>

struct OpenChatItem {
    qint64 clientId = 0;
    int source = 0;
};

class ChatsOpenListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { ClientIdRole = Qt::UserRole + 1, SourceRole };

    explicit ChatsOpenListModel(QObject* parent = nullptr);
    ~ChatsOpenListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const { return m_items.size(); }
    bool appendOpenChat(const OpenChatItem& item);
    void removeOpenChatAt(int index);
    bool updateOpenChat(int index, const OpenChatItem& item);
    bool removeOpenChat(qint64 id, int source);
    Q_INVOKABLE bool containsOpenChat(qint64 id, int source) const;
    Q_INVOKABLE int indexOfOpenChat(qint64 id, int source) const;
    // Nothing unless both indexes are within the list.
    void moveOpenChat(int from, int to);
    // The clientId that takes the index's place when it closes: the next
    // entry, the previous one for the last, -1 for the only one or out of range.
    Q_INVOKABLE qint64 neighbourClientId(int index) const;
    QVector<OpenChatItem*> openChats() const { return m_items; }
    void clear();

private:
    QVector<OpenChatItem*> m_items;
};
