/*
 * Presents a vector of VotingOption objects to Qt views, one row per option and one role per
 * value. Appending and clearing wrap the change in Qt's begin and end calls and update the
 * separately stored count along the way. setCount() by itself stores and signals a number and
 * leaves the rows alone.
 */
#include "rest/votingoptionmodel.h"

class VotingOptionModelPrivate {
public:
    int count = 0;
    QVector<VotingOption> rows;
};

VotingOptionModel::VotingOptionModel(QObject* parent)
    : QAbstractListModel(parent), m_d(std::make_unique<VotingOptionModelPrivate>()) {
    static const int registered = qRegisterMetaType<VotingOption::VotingStatus>("VotingOption::VotingStatus");
    (void)registered;
}

VotingOptionModel::~VotingOptionModel() = default;

int VotingOptionModel::count() const { return m_d->count; }

void VotingOptionModel::setCount(int count) {
    if (m_d->count == count) return;
    m_d->count = count;
    emit countChanged(count);
}

int VotingOptionModel::rowCount(const QModelIndex& parent) const {
    // A list: rows have no children, as views and Qt's model checks expect.
    return parent.isValid() ? 0 : m_d->rows.size();
}

QVariant VotingOptionModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // An invalid index has row -1, so it ends here with an empty value.
    if (row < 0 || row >= m_d->rows.size()) return QVariant();
    // Held by reference, since a copy would build a whole QObject for each cell read.
    const VotingOption& option = m_d->rows.at(row);
    switch (role) {
        case OptionNumRole:
            return option.optionNum();
        case OptionNameRole:
            return option.optionCotent();
        case VotingUserNumRole:
            return option.votingUserNum();
        case VotingStatusRole:
            return QVariant::fromValue(option.votingStatus());
        default:
            return QVariant();
    }
}

void VotingOptionModel::addModelData(const VotingOption& option) {
    const int n = m_d->rows.size();
    // Both bounds are inclusive: with 3 rows present, the new one is announced as 3 to 3.
    beginInsertRows(QModelIndex(), n, n);
    m_d->rows.append(option);
    setCount(n + 1);
    endInsertRows();
}

void VotingOptionModel::addModelData(const QVector<VotingOption>& options) {
    // An empty batch would announce a range that ends before it starts, such as 3 to 2.
    if (options.isEmpty()) return;
    const int n = m_d->rows.size();
    const int m = options.size();
    beginInsertRows(QModelIndex(), n, n + m - 1);
    // One by one: each row is this model's own copy, of this model's thread.
    for (const VotingOption& option : options) m_d->rows.append(option);
    setCount(n + m);
    endInsertRows();
}

void VotingOptionModel::clearModelData() {
    beginResetModel();
    m_d->rows.clear();
    // The count follows the rows, so that a view bound to it is not left stale.
    setCount(0);
    endResetModel();
}

const QVector<VotingOption>& VotingOptionModel::optionModelData() const { return m_d->rows; }

QHash<int, QByteArray> VotingOptionModel::roleNames() const {
    // These names are what QML delegates bind to; the text from optionCotent() appears there as
    // optionName.
    return {{OptionNumRole, "optionNum"},
            {OptionNameRole, "optionName"},
            {VotingUserNumRole, "votingUserNum"},
            {VotingStatusRole, "votingStatus"}};
}
