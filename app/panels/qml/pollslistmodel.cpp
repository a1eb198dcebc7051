/*
 * Holds the poll rows and looks them up by poll id with a linear search from the front. appendItem
 * copies a record into a row of its own and gives that row a fresh option model, while updateItem
 * overwrites the values and keeps the option model. Code that keeps a row or option model pointer
 * must drop it once clearItems has run, since both die together.
 */
#include "panels/qml/pollslistmodel.h"

#include <QDebug>

#include "panels/qml/pollslistitemmodeldata.h"
#include "panels/qml/pollsoptionmodel.h"

PollsListModel::PollsListModel(QObject* parent) : QAbstractListModel(parent) {}

PollsListModel::~PollsListModel() { clearItems(); }

int PollsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_items.size(); }

QVariant PollsListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (row < 0 || row >= m_items.size()) return QVariant();
    const PollsListItemModelData* item = m_items.at(row);
    if (item == nullptr) return QVariant();
    switch (role) {
        case PollIdRole:
            return item->pollId();
        case ThemeRole:
            return item->theme();
        case LauncherEmailRole:
            return item->launcherEmail();
        case LauncherRole:
            return item->launcher();
        case PollTimeRole:
            // Views get whole seconds since the epoch as an unsigned number, not a QDateTime.
            return static_cast<uint>(item->pollTime().toSecsSinceEpoch());
        case PolledRole:
            return item->polled();
        case OptionCountRole:
            return item->optionCount();
        case TotalVotesRole:
            return item->totalVotes();
        case TotalUserRole:
            return item->totalUserNum();
        case OptionModelRole:
            return QVariant::fromValue(item->optionModel());
        default:
            return QVariant();
    }
}

QHash<int, QByteArray> PollsListModel::roleNames() const {
    // Delegates must use these names, and two differ from the row's properties: "rolePolled"
    // stands for polled and "totalUser" for totalUserNum.
    return {{PollIdRole, "pollId"},           {ThemeRole, "theme"},           {LauncherEmailRole, "launcherEmail"},
            {LauncherRole, "launcher"},       {PollTimeRole, "pollTime"},     {PolledRole, "rolePolled"},
            {OptionCountRole, "optionCount"}, {TotalVotesRole, "totalVotes"}, {TotalUserRole, "totalUser"},
            {OptionModelRole, "optionModel"}};
}

PollsListItemModelData* PollsListModel::findModelInfo(int id) const {
    for (PollsListItemModelData* item : m_items) {
        if (item != nullptr && item->pollId() == id) return item;
    }
    return nullptr;
}

// Ids are not checked for duplicates here; a caller that wants them unique asks containsPoll
// first.
bool PollsListModel::appendItem(const PollsListItemModelData& item) {
    const int n = m_items.size();
    beginInsertRows(QModelIndex(), n, n);
    auto* row = new PollsListItemModelData(this);
    *row = item;
    // The assignment above also copied the record's option model pointer. Replacing it keeps two
    // rows from sharing one model, and making the row its parent ties their lifetimes.
    row->setOptionModel(new PollsOptionModel(row));
    m_items.append(row);
    endInsertRows();
    return true;
}

bool PollsListModel::updateItem(int row, const PollsListItemModelData& item) {
    if (row < 0 || row >= m_items.size()) return false;
    PollsListItemModelData* target = m_items.at(row);
    if (target == nullptr) return false;
    // Values are set singly because operator= would also take over the record's option model
    // pointer and lose the row's own, with the options already in it.
    target->setPollId(item.pollId());
    target->setTheme(item.theme());
    target->setLauncherEmail(item.launcherEmail());
    target->setLauncher(item.launcher());
    target->setPollTime(item.pollTime());
    target->setPolled(item.polled());
    target->setOptionCount(item.optionCount());
    target->setTotalVotes(item.totalVotes());
    target->setTotalUserNum(item.totalUserNum());
    const QModelIndex at = index(row);
    // Views listen to the model, not to the row's signals, so the change is announced here too.
    // OptionModelRole is left out because that pointer did not change.
    emit dataChanged(at, at,
                     {PollIdRole, ThemeRole, LauncherEmailRole, LauncherRole, PollTimeRole, PolledRole, OptionCountRole,
                      TotalVotesRole, TotalUserRole});
    return true;
}

void PollsListModel::updateItemById(const PollsListItemModelData& item) {
    for (int i = 0; i < m_items.size(); ++i) {
        // Stops at the first match: with ids 4, 7, 7, a record with id 7 updates row 1 and leaves
        // row 2 alone.
        if (m_items.at(i) != nullptr && m_items.at(i)->pollId() == item.pollId()) {
            updateItem(i, item);
            return;
        }
    }
}

void PollsListModel::clearItems() {
    beginResetModel();
    for (PollsListItemModelData* item : qAsConst(m_items)) {
        // Deferred deletion lets code that is still using a row finish before the row goes.
        // Lookups stop finding it at once, because the list is emptied right below. When the
        // destructor calls this, the rows are still children of the model and are deleted with it.
        if (item != nullptr) item->deleteLater();
    }
    m_items.clear();
    endResetModel();
}

PollsOptionModel* PollsListModel::optionModelOf(int id) const {
    PollsListItemModelData* item = findModelInfo(id);
    // Null when no row has the id, so callers must check before use.
    return item ? item->optionModel() : nullptr;
}

int PollsListModel::unansweredCount() const {
    int n = 0;
    for (const PollsListItemModelData* item : m_items) {
        // A new record starts with polled 1, so a row appended with only an id counts as
        // unanswered. Rows with polled 1, 0, 1 give 2.
        if (item != nullptr && item->polled() == 1) ++n;
    }
    return n;
}
