/*
 * Holds contacts as row objects in m_rows and finds them through three hash tables: m_byId and
 * m_byEmail give the last row entered under a key, m_firstById the first. Rows come in as copies
 * through the append methods, which enter them in the tables at once; removing and sorting shift
 * the indexes and so need rebuildTables. The row count and the selection count are numbers stored
 * apart from the rows, which the methods adjust as they go. Views follow through the model's
 * insert, remove, reset and dataChanged signals.
 */
#include "contacts/imcontactsmodel.h"

#include <algorithm>
#include <vector>

#include "contacts/imcontactsmodeldata.h"

namespace {

// One range from 'A' (0x41) to 'z' (0x7A), which also takes in the six characters between 'Z' and
// 'a', such as '_' (0x5F). Both lessThan and sortContacts use it, so they agree on what counts as
// a letter.
bool beginsWithLetter(ushort c) { return c >= 0x41 && c <= 0x7A; }

}  // namespace

ImContactsModel::ImContactsModel(QObject* parent) : QAbstractListModel(parent) {}

ImContactsModel::~ImContactsModel() = default;

int ImContactsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant ImContactsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const ImContactsModelData* r = m_rows.at(index.row());
    if (r == nullptr) return {};
    switch (role) {
        case UserIdRole:
            return QVariant::fromValue<qulonglong>(r->userId());
        case EmailRole:
            return r->email();
        case RemarkNameRole:
            return r->remarkName();
        case FirstNameRole:
            return r->firstName();
        case LastNameRole:
            return r->lastName();
        case TimestampRole:
            return QVariant::fromValue<qulonglong>(r->timestamp());
        case FstateRole:
            return r->fstate();
        case UstateRole:
            return r->ustate();
        case CreateTimeRole:
            return QVariant::fromValue<qulonglong>(r->createTime());
        case HeadColorRole:
            return r->headColor();
        case SelectedRole:
            return r->selected();
        case GroupNameRole:
            return r->grouName();
        case InChatRole:
            return r->inChats();
        default:
            return {};
    }
}

QHash<int, QByteArray> ImContactsModel::roleNames() const {
    return {{UserIdRole, "userId"},       {EmailRole, "email"},       {RemarkNameRole, "remarkName"},
            {FirstNameRole, "firstName"}, {LastNameRole, "lastName"}, {TimestampRole, "timestamp"},
            {FstateRole, "fstate"},       {UstateRole, "ustate"},     {CreateTimeRole, "createTime"},
            {HeadColorRole, "headColor"}, {SelectedRole, "selected"}, {GroupNameRole, "groupName"},
            {InChatRole, "inChat"}};
}

// Stores and announces the number only; the rows do not change, and rowCount goes by m_rows
// instead.
void ImContactsModel::setCount(int v) {
    if (m_count == v) return;
    m_count = v;
    emit countChanged(v);
}

void ImContactsModel::setSelectCount(int v) {
    if (m_selectCount == v) return;
    m_selectCount = v;
    emit selectCountChanged(v);
}

void ImContactsModel::adjustSelection(bool from, bool to) {
    if (from == to) return;
    // With 3 selected, false to true gives 4 and true to false gives 2. The floor of 0 matters
    // because selectCount can also be written from outside through its property.
    setSelectCount(to ? m_selectCount + 1 : std::max(0, m_selectCount - 1));
}

// An unknown id yields a default Entry, whose row is null.
ImContactsModelData* ImContactsModel::modelDataById(qulonglong nUserId) const { return m_byId.value(nUserId).row; }

ImContactsModelData* ImContactsModel::findModelDataById(qulonglong nUserId) const {
    const auto it = m_firstById.constFind(nUserId);
    return it == m_firstById.constEnd() ? nullptr : m_rows.value(it.value());
}

void ImContactsModel::enter(ImContactsModelData* row, int index) {
    m_byId.insert(row->userId(), Entry{row, index});
    // Insert replaces an earlier entry in m_byId, but this test keeps the first one here. With id
    // 7 at rows 2 and 5, modelDataById gives row 5 and findModelDataById row 2.
    if (!m_firstById.contains(row->userId())) m_firstById.insert(row->userId(), index);
    // Most addresses are lower case already: no folded copy for those.
    const QString& email = row->email();
    m_byEmail.insert(email.isLower() ? email : email.toLower(), Entry{row, index});
}

void ImContactsModel::rebuildTables() {
    m_byId.clear();
    m_firstById.clear();
    m_byEmail.clear();
    // Walking upwards repeats the order of appending, so the first and last row of a duplicate id
    // come out as enter expects.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i) != nullptr) enter(m_rows.at(i), i);
}

void ImContactsModel::appendContact(const ImContactsModelData* contact) {
    if (contact == nullptr) return;
    const int n = m_rows.size();
    beginInsertRows(QModelIndex(), n, n);
    auto* row = new ImContactsModelData(this);  // owned by the model
    row->copyFrom(*contact);
    m_rows.append(row);
    enter(row, n);
    // Done before endInsertRows, so whoever handles the finished insertion already reads the new
    // count and finds the row in the tables.
    setCount(m_rows.size());
    if (row->selected()) adjustSelection(false, true);
    endInsertRows();
}

void ImContactsModel::appendContacts(const QList<const ImContactsModelData*>& contacts) {
    int added = 0;
    // Counted beforehand because beginInsertRows needs the exact last row. With 10 rows and three
    // contacts, one of them null, added is 2 and rows 10 to 11 are announced.
    for (const ImContactsModelData* c : contacts)
        if (c != nullptr) ++added;
    if (added == 0) return;
    const int first = m_rows.size();
    beginInsertRows(QModelIndex(), first, first + added - 1);
    m_rows.reserve(first + added);
    m_byId.reserve(first + added);
    m_firstById.reserve(first + added);
    m_byEmail.reserve(first + added);
    int selected = 0;
    for (const ImContactsModelData* c : contacts) {
        if (c == nullptr) continue;
        auto* row = new ImContactsModelData(this);  // owned by the model
        row->copyFrom(*c);
        const int index = m_rows.size();
        m_rows.append(row);
        enter(row, index);
        if (row->selected()) ++selected;
    }
    setCount(m_rows.size());
    setSelectCount(m_selectCount + selected);
    endInsertRows();
}

bool ImContactsModel::refreshInPlace(const QList<const ImContactsModelData*>& rows) {
    if (rows.size() != m_rows.size()) return false;
    // All ids are compared before anything is written, so a mismatch in the last row still leaves
    // every row as it was.
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i) == nullptr || m_rows.at(i) == nullptr || rows.at(i)->userId() != m_rows.at(i)->userId())
            return false;
    if (rows.isEmpty()) return true;
    int selected = 0;
    bool addressChanged = false;
    for (int i = 0; i < rows.size(); ++i) {
        ImContactsModelData* row = m_rows.at(i);
        // Has to be compared before copyFrom overwrites the old address.
        if (row->email() != rows.at(i)->email()) addressChanged = true;
        row->copyFrom(*rows.at(i));
        if (row->selected()) ++selected;
    }
    // The tables are keyed by id and address; ids are the same here.
    if (addressChanged) rebuildTables();
    // Counted afresh, since copyFrom also replaced each row's selected flag.
    setSelectCount(selected);
    emit dataChanged(index(0), index(m_rows.size() - 1));
    return true;
}

bool ImContactsModel::removeAt(int row) {
    if (row < 0 || row >= m_rows.size()) return false;
    beginRemoveRows(QModelIndex(), row, row);
    ImContactsModelData* r = m_rows.takeAt(row);
    if (r != nullptr) {
        adjustSelection(r->selected(), false);
        // The object outlives this call until the event loop deletes it, so a handler of the
        // removal signals can still read it.
        r->deleteLater();
    }
    // Each row behind the removed one has moved up by one. Rebuilding before endRemoveRows lets
    // its handlers look up contacts with the new indexes.
    rebuildTables();
    endRemoveRows();
    setCount(m_rows.size());
    return true;
}

bool ImContactsModel::removeContact(qulonglong userId) {
    const auto it = m_byId.constFind(userId);
    if (it == m_byId.constEnd()) return false;
    // Takes one row, the last entered under the id. With duplicates at rows 2 and 5, the first
    // call removes row 5 and a second call row 2.
    return removeAt(it->index);
}

bool ImContactsModel::removeContacts(const QList<ImContactsModelData*>& contacts) {
    QList<int> rows;
    for (const ImContactsModelData* c : contacts) {
        if (c == nullptr) continue;
        // Matched by id and not by pointer, so the objects passed in may be copies or belong to
        // another model.
        const auto it = m_byId.constFind(c->userId());
        if (it != m_byId.constEnd() && !rows.contains(it->index)) rows << it->index;
    }
    // Highest row first, so that a removal does not shift the rows still to go. For rows 1 and 4,
    // removing 1 first would leave 4 pointing at what used to be row 5.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size()) continue;
        beginRemoveRows(QModelIndex(), row, row);
        ImContactsModelData* r = m_rows.takeAt(row);
        if (r != nullptr) {
            adjustSelection(r->selected(), false);
            r->deleteLater();
        }
        endRemoveRows();
    }
    // One rebuild serves the whole batch. Until it runs the tables hold the old indexes, so
    // nothing in the loop above may look rows up through them.
    if (!rows.isEmpty()) rebuildTables();
    setCount(m_rows.size());
    return true;
}

bool ImContactsModel::setDataById(qulonglong userId, int role, const QVariant& value) {
    const auto it = m_byId.constFind(userId);
    if (it == m_byId.constEnd()) return false;
    const int index = it->index;
    ImContactsModelData* r = it->row;
    if (index < 0 || index >= m_rows.size() || r == nullptr) return false;
    switch (role) {
        case UserIdRole:
            r->setUserId(value.toULongLong());
            break;
        case EmailRole:
            r->setEmail(value.toString());
            break;
        case RemarkNameRole:
            r->setRemarkName(value.toString());
            break;
        case FirstNameRole:
            r->setFirstName(value.toString());
            break;
        case LastNameRole:
            r->setLastName(value.toString());
            break;
        case TimestampRole:
            r->setTimestamp(value.toULongLong());
            break;
        case FstateRole:
            r->setFstate(value.toInt());
            break;
        case UstateRole:
            r->setUstate(value.toInt());
            break;
        case CreateTimeRole:
            r->setCreateTime(value.toULongLong());
            break;
        case HeadColorRole:
            r->setHeadColor(value.toString());
            break;
        case SelectedRole:
            // Must come before setSelected, because it compares the row's old flag with the new
            // one.
            adjustSelection(r->selected(), value.toBool());
            r->setSelected(value.toBool());
            break;
        case GroupNameRole:
            r->setGrouName(value.toString());
            break;
        case InChatRole:
            r->setInChats(value.toBool());
            break;
        default:
            return false;
    }
    const QModelIndex mi = createIndex(index, 0);
    // Sent even when the value equals the old one; an unknown id or role has returned false before
    // this point.
    emit dataChanged(mi, mi, {role});
    return true;
}

void ImContactsModel::setSelectedByIds(const QList<qulonglong>& userIds, bool selected) {
    int first = -1;
    int last = -1;
    int count = m_selectCount;
    for (qulonglong id : userIds) {
        const auto it = m_byId.constFind(id);
        // Rows already in the wanted state are passed over, so an id listed twice is counted once.
        if (it == m_byId.constEnd() || it->row == nullptr || it->row->selected() == selected) continue;
        it->row->setSelected(selected);
        count += selected ? 1 : -1;
        // A negative first means that no row has changed yet. Changes at rows 5, 2 and 9 end as
        // first 2 and last 9, and the one signal then covers the unchanged rows between them too.
        first = first < 0 ? it->index : std::min(first, it->index);
        last = std::max(last, it->index);
    }
    if (first < 0) return;
    setSelectCount(std::max(0, count));
    emit dataChanged(createIndex(first, 0), createIndex(last, 0), {SelectedRole});
}

void ImContactsModel::clear() {
    beginResetModel();
    for (ImContactsModelData* r : qAsConst(m_rows))
        if (r != nullptr) r->deleteLater();
    // The tables and rows are emptied before the count signals and signalClear, so a handler that
    // looks up a contact finds nothing.
    m_byId.clear();
    m_firstById.clear();
    m_byEmail.clear();
    m_rows.clear();
    setCount(0);
    setSelectCount(0);
    emit signalClear();
    endResetModel();
}

bool ImContactsModel::lessThan(const QString& s, const QString& t) {
    const ushort a = s.isEmpty() ? 0 : s.at(0).unicode();
    const ushort b = t.isEmpty() ? 0 : t.at(0).unicode();
    const bool la = beginsWithLetter(a);
    const bool lb = beginsWithLetter(b);
    // The upper-cased initial in front groups names regardless of its case: "adam" becomes "Aadam"
    // and "Bob" becomes "BBob", so adam comes first, although 'B' (0x42) is below 'a' (0x61).
    // Within a group the case still counts: "Anna" ("AAnna") goes before "adam".
    if (la && lb) return s.left(1).toUpper() + s < t.left(1).toUpper() + t;
    if (lb) return false;
    if (la) return true;
    // Neither begins with a letter. An empty name lands here as well, behind the letters but ahead
    // of the other names.
    return s < t;
}

void ImContactsModel::sortContacts() {
    if (m_rows.size() < 2) return;
    // The order of lessThan with each row's key made once: names that begin
    // with a letter first, by their upper-cased letter and then the name.
    struct Keyed {
        bool other;
        QString key;
        ImContactsModelData* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(m_rows.size()));
    for (ImContactsModelData* r : qAsConst(m_rows)) {
        // A null row is treated as an empty name.
        const QString name = r == nullptr ? QString() : r->remarkName();
        const bool letter = !name.isEmpty() && beginsWithLetter(name.at(0).unicode());
        // The same key and grouping as in lessThan; change both together, or the sorted rows no
        // longer match its order.
        keyed.push_back({!letter, letter ? name.left(1).toUpper() + name : name, r});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.other != b.other) return !a.other;
        return a.key < b.key;
    });
    // Only the pointers change places, so a row object held elsewhere still stands for the same
    // contact.
    for (int i = 0; i < m_rows.size(); ++i) m_rows[i] = keyed[static_cast<size_t>(i)].row;
    rebuildTables();
    QVector<int> roles;
    // Relies on the Roles values being consecutive from UserIdRole to InChatRole; a role added
    // after InChatRole would not be announced unless this bound moves.
    for (int r = UserIdRole; r <= InChatRole; ++r) roles << r;
    emit dataChanged(createIndex(0, 0), createIndex(m_rows.size() - 1, 0), roles);
}

bool ImContactsModel::clearSelection() {
    if (m_rows.isEmpty()) return true;
    for (ImContactsModelData* r : qAsConst(m_rows))
        if (r != nullptr) r->setSelected(false);
    setSelectCount(0);
    emit dataChanged(createIndex(0, 0), createIndex(m_rows.size() - 1, 0), {SelectedRole});
    return true;
}

bool ImContactsModel::findContact(qulonglong userId, ImContactsModelData& out) const {
    ImContactsModelData* r = modelDataById(userId);
    if (r == nullptr) return false;
    // Runs through the setters, so out emits its change signals; when the id is unknown out keeps
    // its values.
    out.copyFrom(*r);
    return true;
}

bool ImContactsModel::containsUser(qulonglong userId) const { return m_byId.contains(userId); }

bool ImContactsModel::containsEmail(const QString& email) const { return m_byEmail.contains(email.toLower()); }

ImContactsModelData* ImContactsModel::modelDataByEmail(const QString& email) const {
    return m_byEmail.value(email.toLower()).row;
}
