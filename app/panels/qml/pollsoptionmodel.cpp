/*
 * Keeps the options of one poll as heap-allocated row objects and exposes their fields to QML by
 * role. Rows enter as copies through appendItem and leave together in clearItems, which the
 * destructor also uses. A delegate's write passes through setData to the row's setter, and a write
 * of the tick also refreshes selectCount. For an answer, selectedOptionIds collects the option
 * numbers of the rows ticked at that moment.
 */
#include "panels/qml/pollsoptionmodel.h"

#include <QDebug>

#include "panels/qml/pollsoptionitemmodeldata.h"

PollsOptionModel::PollsOptionModel(QObject* parent) : QAbstractListModel(parent) {}

PollsOptionModel::~PollsOptionModel() { clearItems(); }

// The list is flat, so a valid parent, which would be a row, has no children.
int PollsOptionModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_items.size(); }

QVariant PollsOptionModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which itemAt gives null, so the view gets an empty
    // QVariant.
    const PollsOptionItemModelData* item = itemAt(index.row());
    if (item == nullptr) return QVariant();
    switch (role) {
        case OptionIdRole:
            return item->optionId();
        case OptionContentRole:
            return item->optionContent();
        case TotalVotesRole:
            return item->totalVotes();
        case CurVotesRole:
            return item->curVotes();
        case VoteStateRole:
            return item->voteState();
        case SelectRole:
            return item->select();
        default:
            return QVariant();
    }
}

bool PollsOptionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = index.row();
    if (row < 0 || row >= m_items.size()) return false;
    PollsOptionItemModelData* item = m_items.at(row);
    if (item == nullptr) return true;
    switch (role) {
        case OptionIdRole:
            item->setOptionId(value.toInt());
            break;
        case OptionContentRole:
            item->setOptionContent(value.toString());
            break;
        case TotalVotesRole:
            item->setTotalVotes(value.toInt());
            break;
        case CurVotesRole:
            item->setCurVotes(value.toInt());
            break;
        case SelectRole: {
            item->setSelect(value.toBool());
            // The number of ticked rows, however often a row is written.
            int ticked = 0;
            // Counting afresh keeps repeated writes harmless: with rows 0 and 2 ticked, writing
            // true to row 2 again still gives 2, where a running counter would reach 3.
            for (const PollsOptionItemModelData* it : qAsConst(m_items)) {
                if (it != nullptr && it->select()) ++ticked;
            }
            setSelectCount(ticked);
            break;
        }
        // voteState has no case above, so it cannot be changed through the model's roles.
        default:
            break;
    }
    return true;
}

QHash<int, QByteArray> PollsOptionModel::roleNames() const {
    return {{OptionIdRole, "optionId"}, {OptionContentRole, "optionContent"}, {TotalVotesRole, "totalVotes"},
            {CurVotesRole, "curVotes"}, {VoteStateRole, "voteState"},         {SelectRole, "select"}};
}

void PollsOptionModel::setSelectCount(int count) {
    m_selectCount = count;
    emit selectCountChanged(count);
}

bool PollsOptionModel::appendItem(const PollsOptionItemModelData& item) {
    const int n = m_items.size();
    // First and last are the same index because one row is added: with 3 rows present, the new one
    // is row 3. The call has to come before the list grows.
    beginInsertRows(QModelIndex(), n, n);
    auto* row = new PollsOptionItemModelData(this);  // deleted by clearItems
    *row = item;
    // The row joins the list already filled, so a view reacting to endInsertRows reads finished
    // values.
    m_items.append(row);
    endInsertRows();
    return true;
}

void PollsOptionModel::clearItems() {
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
}

// Numbers already in ids stay in front of the new ones, so the caller passes an empty list to get
// this poll's ticks alone.
bool PollsOptionModel::selectedOptionIds(QList<int>& ids) const {
    for (const PollsOptionItemModelData* item : m_items) {
        if (item != nullptr && item->select()) ids.append(item->optionId());
    }
    return true;
}

// The pointer is good only until clearItems deletes the rows, so callers should not keep it across
// a refill.
PollsOptionItemModelData* PollsOptionModel::itemAt(int row) const {
    if (row < 0 || row >= m_items.size()) return nullptr;
    return m_items.at(row);
}
