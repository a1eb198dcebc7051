/*
 * Keeps the option rows of a poll draft as heap objects parented to the model, and serves them to
 * views by role. Edits come in through setData, which recounts the filled rows after a text
 * change, while appendItem adds rows and items hands out the row pointers. resetLaunch returns
 * everything to the starting state and also runs on destruction.
 */
#include "panels/qml/pollslaunchmodel.h"

#include <QDebug>

#include "panels/qml/pollsoptionitemmodeldata.h"
#include "shell/logcategories.h"

PollsLaunchModel::PollsLaunchModel(QObject* parent) : QAbstractListModel(parent) {}

PollsLaunchModel::~PollsLaunchModel() { resetLaunch(); }

// The list is flat, so a valid parent has no children and yields 0.
int PollsLaunchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_items.size(); }

QVariant PollsLaunchModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (row < 0 || row >= m_items.size() || m_items.at(row) == nullptr) return QVariant();
    const PollsOptionItemModelData* item = m_items.at(row);
    switch (role) {
        case OptionIdRole:
            return item->optionId();
        case OptionContentRole:
            return item->optionContent();
        case TotalVotesRole:
            return item->totalVotes();
        case CurVotesRole:
            return item->curVotes();
        case SelectRole:
            return item->select();
        default:
            return QVariant();
    }
}

bool PollsLaunchModel::setData(const QModelIndex& index, const QVariant& value, int role) {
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
            // Only a text change can alter the filled count, so the other roles skip the recount.
            // With four empty rows, typing into one gives 1, and clearing it again gives 0.
            countFilledOptions();
            break;
        case TotalVotesRole:
            item->setTotalVotes(value.toInt());
            break;
        case CurVotesRole:
            item->setCurVotes(value.toInt());
            break;
        case SelectRole:
            item->setSelect(value.toBool());
            break;
        default:
            break;
    }
    return true;
}

QHash<int, QByteArray> PollsLaunchModel::roleNames() const {
    return {{OptionIdRole, "optionId"},
            {OptionContentRole, "optionContent"},
            {TotalVotesRole, "totalVotes"},
            {CurVotesRole, "curVotes"},
            {SelectRole, "select"}};
}

void PollsLaunchModel::setPollType(int type) {
    qCDebug(lcQmlPanels) << "type=" << type;
    m_pollType = type;
    emit pollTypeChanged(type);
}

void PollsLaunchModel::setTheme(const QString& theme) {
    m_theme = theme;
    emit themeChanged(theme);
}

void PollsLaunchModel::setHaveContentCount(int count) {
    m_haveContentCount = count;
    emit haveContentCountChanged(count);
}

void PollsLaunchModel::setLauncher(const QString& launcher) {
    m_launcher = launcher;
    emit launcherChanged(launcher);
}

bool PollsLaunchModel::appendItem(const PollsOptionItemModelData& item) {
    const int n = m_items.size();
    // The announced range must match the append below: with 2 rows, n is 2 and the new row lands
    // at index 2.
    beginInsertRows(QModelIndex(), n, n);
    auto* row = new PollsOptionItemModelData(this);  // deleted by resetLaunch
    *row = item;
    m_items.append(row);
    endInsertRows();
    return true;
}

void PollsLaunchModel::resetLaunch() {
    beginResetModel();
    // Rows are destroyed at once here, not deferred, so any pointer obtained earlier through
    // items() dangles after this call.
    qDeleteAll(m_items);
    m_items.clear();
    // These setters emit while the reset is still open, but the rows are already gone, so a
    // handler that asks for count() gets 0.
    setHaveContentCount(0);
    setPollType(1);
    setTheme(QString());
    setLauncher(QString());
    endResetModel();
}

bool PollsLaunchModel::items(QList<PollsOptionItemModelData*>& out) const {
    // Entries already in the caller's list stay in front, so pass an empty list to get the rows
    // alone.
    out.append(m_items);
    return true;
}

void PollsLaunchModel::countFilledOptions() {
    int n = 0;
    for (const PollsOptionItemModelData* item : qAsConst(m_items)) {
        // Only a zero-length text counts as unfilled; a text of blanks is counted. Rows "Yes", ""
        // and " " give 2.
        if (item != nullptr && !item->optionContent().isEmpty()) ++n;
    }
    setHaveContentCount(n);
}
