// PollsListModel: the room's polls (roles 257 to 266). Each row is created by
// the model as its child and has its own option model as the row's child;
// rows are replaced as a whole by clearItems and appendItem.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>

class PollsListItemModelData;
class PollsOptionModel;

class PollsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PollIdRole = Qt::UserRole + 1,  // 257
        ThemeRole,
        LauncherEmailRole,
        LauncherRole,
        PollTimeRole,
        PolledRole,
        OptionCountRole,
        TotalVotesRole,
        TotalUserRole,
        OptionModelRole,  // 266
    };

    explicit PollsListModel(QObject* parent = nullptr);
    ~PollsListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const { return m_items.size(); }
    // The first row with that poll id, or null.
    Q_INVOKABLE PollsListItemModelData* findModelInfo(int id) const;

    // Appends a row with the record's values and a new, empty option model.
    bool appendItem(const PollsListItemModelData& item);
    // Sets the row's values but its option model; false for a row outside.
    bool updateItem(int row, const PollsListItemModelData& item);
    // updateItem of the first row with the record's poll id; nothing without one.
    void updateItemById(const PollsListItemModelData& item);
    // Removes every row (deleted later, with their option models).
    void clearItems();
    PollsOptionModel* optionModelOf(int id) const;
    // The rows whose polled is 1 (not answered yet).
    int unansweredCount() const;
    bool containsPoll(int id) const { return findModelInfo(id) != nullptr; }

private:
    QList<PollsListItemModelData*> m_items;
};
