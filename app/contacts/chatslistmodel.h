// ChatsListModel: the user's chats in display order (index 0 on top), QML
// type ChatsListModel. Each row owns its message model. The model keeps the
// total of unread messages and the number of temporary rows (chats opened
// from the contacts that have not yet sent or received a message). Ids are
// 64-bit; a chat is keyed by (id, source).
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QVariant>
#include <QVector>

class ChatsContentModel;
class ChatsListModelData;

class ChatsListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int allUnReadCount READ allUnReadCount WRITE setAllUnReadCount NOTIFY allUnReadCountChanged)
    Q_PROPERTY(int temporaryCount READ temporaryCount WRITE setTemporaryCount NOTIFY temporaryCountChanged)
public:
    enum Roles {
        ClientIdRole = Qt::UserRole + 1,
        ClientNameRole,
        SourceRole,
        LastMsgTimeRole,
        LastMsgContentRole,
        UnReadCountRole,
        ItemActiveRole,
        IsFriendRole,
        HeadColorRole,
        ContentModelRole,
        TemporaryRole,
        LastMsgIdRole,
        LoadedRole,
    };

    explicit ChatsListModel(QObject* parent = nullptr);
    ~ChatsListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int allUnReadCount() const { return m_allUnReadCount; }
    int temporaryCount() const { return m_temporaryCount; }
    // Both always emit.
    void setAllUnReadCount(int v);
    void setTemporaryCount(int v);

    Q_INVOKABLE int count() const { return m_rows.size(); }
    Q_INVOKABLE bool moveModelInfo(int srcIndex, int targetIndex);
    Q_INVOKABLE ChatsListModelData* findListModelDataById(qulonglong id, int source) const;
    Q_INVOKABLE ChatsListModelData* findListModelDataByIndex(int index) const;

    // A new row copied from the template, with its own message model.
    ChatsListModelData* appendChat(const ChatsListModelData& chat);
    bool removeChat(int index);
    bool updateChat(int index, const ChatsListModelData& chat);
    void clear();
    bool setChatData(qulonglong id, int source, int role, const QVariant& value);
    bool containsChat(qulonglong id, int source) const;
    ChatsContentModel* contentModelById(qulonglong id, int source) const;
    int indexOfChat(qulonglong id, int source) const;
    void refreshAllUnReadCount();
    void refreshTemporaryCount();

signals:
    void allUnReadCountChanged(int count);
    void temporaryCountChanged(int count);

private:
    QVector<ChatsListModelData*> m_rows;
    int m_allUnReadCount = 0;
    int m_temporaryCount = 0;
};
