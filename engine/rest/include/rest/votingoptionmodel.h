// The options of one poll as a list model (roles "optionNum",
// "optionName", "votingUserNum", "votingStatus"). Rows are held by value;
// `count` follows the number of rows. Belongs to the thread of its owner.
#pragma once

#include <QAbstractListModel>
#include <QVector>
#include <memory>

#include "rest/votingoption.h"

class VotingOptionModelPrivate;

class VotingOptionModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    enum Roles {
        OptionNumRole = Qt::UserRole + 1,
        OptionNameRole,
        VotingUserNumRole,
        VotingStatusRole,
    };

    explicit VotingOptionModel(QObject* parent = nullptr);
    ~VotingOptionModel() override;
    VotingOptionModel(const VotingOptionModel&) = delete;
    VotingOptionModel& operator=(const VotingOptionModel&) = delete;

    int count() const;
    void setCount(int count);

    // 0 under a valid parent: the rows have no children.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void addModelData(const VotingOption& option);
    // An empty vector changes nothing and signals nothing.
    void addModelData(const QVector<VotingOption>& options);
    void clearModelData();
    const QVector<VotingOption>& optionModelData() const;

signals:
    void countChanged(int count);

protected:
    QHash<int, QByteArray> roleNames() const override;

private:
    std::unique_ptr<VotingOptionModelPrivate> m_d;
};
