// PollsOptionModel: the options of one poll (roles 257 to 262), with the
// number of options ticked in the answer form. QML delegates tick an option
// by writing "select"; the views follow the rows' own property signals.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>

class PollsOptionItemModelData;

class PollsOptionModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int selectCount READ selectCount WRITE setSelectCount NOTIFY selectCountChanged)
public:
    enum Role {
        OptionIdRole = Qt::UserRole + 1,  // 257
        OptionContentRole,
        TotalVotesRole,
        CurVotesRole,
        VoteStateRole,
        SelectRole,  // 262
    };

    explicit PollsOptionModel(QObject* parent = nullptr);
    ~PollsOptionModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const { return m_items.size(); }

    int selectCount() const { return m_selectCount; }
    void setSelectCount(int count);

    // Appends a row holding a copy of the record's values.
    bool appendItem(const PollsOptionItemModelData& item);
    // Deletes every row; selectCount keeps its value.
    void clearItems();
    // Appends the number of every ticked row, in row order.
    bool selectedOptionIds(QList<int>& ids) const;
    // The row object (owned by the model), or null.
    PollsOptionItemModelData* itemAt(int row) const;

signals:
    void selectCountChanged(int count);

private:
    QList<PollsOptionItemModelData*> m_items;
    int m_selectCount = 0;
};
