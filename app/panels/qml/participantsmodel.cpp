/*
 * Holds the participants in a vector of rows, with a map from user id to row position beside it,
 * and reports each change to QML through the list model signals. Calls that name a user find the
 * row through the map and then work on the position. Removing and sorting move rows, so both
 * rebuild the map; an append just adds its own entry. Sorting moves values between row objects
 * that stay in place, with the local user's id fetched from the conference data at that moment.
 */
#include "panels/qml/participantsmodel.h"

#include <algorithm>
#include <numeric>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "panels/qml/qmlpanelsenv.h"

namespace {

// A value that does not convert, such as the text "abc", becomes 0. The cast keeps the low bits of
// a larger number: 257 read as a uchar gives 1.
template <typename T>
T toNumber(const QVariant& value) {
    bool ok = false;
    const qulonglong n = value.toULongLong(&ok);
    return ok ? static_cast<T>(n) : T(0);
}

// The uchar fields go out as int, so a delegate gets plain numbers. A role outside the enum,
// Qt::DisplayRole among them, gives an invalid QVariant.
QVariant roleValue(const ParticipantsModelData& row, int role) {
    switch (role) {
        case ParticipantsModel::UserIdRole:
            return QVariant::fromValue<qulonglong>(row.userId());
        case ParticipantsModel::DisplayNameRole:
            return row.displayName();
        case ParticipantsModel::HeadColorRole:
            return row.headColor();
        case ParticipantsModel::TerminalTypeRole:
            return static_cast<int>(row.terminalType());
        case ParticipantsModel::UserRightRole:
            return static_cast<int>(row.userRight());
        case ParticipantsModel::DataStateRole:
            return static_cast<int>(row.dataState());
        case ParticipantsModel::WbMarkRightRole:
            return static_cast<int>(row.wbMarkRight());
        case ParticipantsModel::AudioStateRole:
            return static_cast<int>(row.audioState());
        case ParticipantsModel::VideoStateRole:
            return static_cast<int>(row.videoState());
        case ParticipantsModel::HasAudioDeviceRole:
            return row.hasAudioDevice();
        case ParticipantsModel::HasVideoDeviceRole:
            return row.hasVideoDevice();
        default:
            return QVariant();
    }
}

// Gives 0 without a container or user manager. The step through uint32_t widens the id without
// sign extension, so the bits FFFFFFFF become 4294967295, the form the rows' ids are compared in.
qulonglong localUserId() {
    IConfDataContainer* container = QmlPanelsEnv::container();
    IUserManager* users = container ? container->GetUserManager() : nullptr;
    return users ? static_cast<qulonglong>(static_cast<uint32_t>(users->GetLocalUserID())) : 0;
}

}  // namespace

ParticipantsModel::ParticipantsModel(QObject* parent) : QAbstractListModel(parent) {}

ParticipantsModel::~ParticipantsModel() = default;

int ParticipantsModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so Qt expects 0 rows below a valid parent.
    if (parent.isValid()) return 0;
    return static_cast<int>(m_rows.size());
}

QVariant ParticipantsModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return QVariant();
    return roleValue(m_rows[static_cast<size_t>(row)], role);
}

QHash<int, QByteArray> ParticipantsModel::roleNames() const {
    return {
        {UserIdRole, "userId"},
        {DisplayNameRole, "displayName"},
        {HeadColorRole, "headColor"},
        {TerminalTypeRole, "terminalType"},
        {UserRightRole, "userRight"},
        {DataStateRole, "dataState"},
        {WbMarkRightRole, "wbMarkRight"},
        {AudioStateRole, "audioState"},
        {VideoStateRole, "videoState"},
        {HasAudioDeviceRole, "hasAudioDevice"},
        {HasVideoDeviceRole, "hasVideoDevice"},
    };
}

// m_count is stored apart from the rows, so each method that adds or removes rows must call this
// afterwards. Called once the insert, remove or reset has ended, it lets a countChanged listener
// see the finished model.
void ParticipantsModel::setCount(int count) {
    if (m_count == count) return;
    m_count = count;
    emit countChanged(count);
}

QVector<int> ParticipantsModel::allRoles() const {
    QVector<int> roles;
    // Relies on the enum running without gaps from 257 to 267. A role added after
    // HasVideoDeviceRole would be missing from the dataChanged signals unless this bound moves
    // too.
    for (int r = UserIdRole; r <= HasVideoDeviceRole; ++r) roles.append(r);
    return roles;
}

bool ParticipantsModel::addParticipant(const ParticipantsModelData& data) {
    // The size before the append is the new row's position: with 3 rows the new one is row 3.
    const int row = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.emplace_back(data);
    m_index[data.userId()] = row;
    endInsertRows();
    setCount(static_cast<int>(m_rows.size()));
    return true;
}

bool ParticipantsModel::removeParticipantAt(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
    beginRemoveRows(QModelIndex(), row, row);
    // Later rows move down by assignment, through the setters, so row objects behind the gap emit
    // their own change signals as well.
    m_rows.erase(m_rows.begin() + row);
    // Every position behind the removed row has shifted: removing row 1 of the ids 10, 20, 30 must
    // leave 10 at 0 and 30 at 1. Done before endRemoveRows, so a listener that looks up an id then
    // already gets the new position.
    rebuildIndex();
    endRemoveRows();
    setCount(static_cast<int>(m_rows.size()));
    return true;
}

bool ParticipantsModel::removeParticipant(qulonglong userId) {
    const auto it = m_index.find(userId);
    if (it == m_index.end()) return false;
    // The position is passed by value, as the rebuild clears the map and ends the life of the
    // iterator.
    return removeParticipantAt(it->second);
}

bool ParticipantsModel::updateParticipantAt(int row, const ParticipantsModelData& data) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
    // The assignment emits the row object's own signals for the values that differ; dataChanged
    // then tells the views, for all roles whether or not they changed.
    m_rows[static_cast<size_t>(row)] = data;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, allRoles());
    return true;
}

bool ParticipantsModel::updateParticipant(const ParticipantsModelData& data) {
    const auto it = m_index.find(data.userId());
    if (it == m_index.end()) return false;
    return updateParticipantAt(it->second, data);
}

bool ParticipantsModel::setParticipantData(qulonglong userId, int role, const QVariant& value) {
    const auto it = m_index.find(userId);
    if (it == m_index.end()) return false;
    const int row = it->second;
    // The map can lag behind the rows, so its position is checked before it is used.
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
    ParticipantsModelData& d = m_rows[static_cast<size_t>(row)];
    switch (role) {
        case UserIdRole:
            // The map is left alone, so until it is rebuilt the row is still found under the id it
            // had there.
            d.setUserId(toNumber<qulonglong>(value));
            break;
        case DisplayNameRole:
            d.setDisplayName(value.toString());
            break;
        case HeadColorRole:
            d.setHeadColor(value.toString());
            break;
        case TerminalTypeRole:
            d.setTerminalType(toNumber<uchar>(value));
            break;
        case UserRightRole:
            d.setUserRight(toNumber<uchar>(value));
            break;
        case DataStateRole:
            d.setDataState(toNumber<uchar>(value));
            break;
        case WbMarkRightRole:
            d.setWbMarkRight(toNumber<uchar>(value));
            break;
        case AudioStateRole:
            d.setAudioState(toNumber<uchar>(value));
            break;
        case VideoStateRole:
            d.setVideoState(toNumber<uchar>(value));
            break;
        case HasAudioDeviceRole:
            d.setHasAudioDevice(value.toBool());
            break;
        case HasVideoDeviceRole:
            d.setHasVideoDevice(value.toBool());
            break;
        default:
            break;
    }
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {role});
    return true;
}

void ParticipantsModel::clearParticipants() {
    beginResetModel();
    m_index.clear();
    m_rows.clear();
    endResetModel();
    // An already empty model still goes through the reset, but countChanged stays silent because
    // the count was 0 before.
    setCount(0);
}

std::vector<NameSortKey> ParticipantsModel::nameKeys() const {
    std::vector<NameSortKey> keys;
    keys.reserve(m_rows.size());
    for (const ParticipantsModelData& row : m_rows) {
        const QString name = row.displayName();
        // QChar and char16_t are both one 16-bit UTF-16 unit, which lets the text be read in
        // place. The local string keeps the buffer alive during the call.
        keys.push_back(
            NameSortKey::of(reinterpret_cast<const char16_t*>(name.constData()), static_cast<size_t>(name.size())));
    }
    return keys;
}

void ParticipantsModel::sortParticipants() {
    if (m_rows.size() < 2) return;
    sortRows(nameKeys());
}

void ParticipantsModel::sortRows(const std::vector<NameSortKey>& keys) {
    // The comparison looks up keys by row position, so a list of another length cannot belong to
    // these rows and the order is left as it is.
    if (m_rows.size() < 2 || keys.size() != m_rows.size()) return;
    const qulonglong local = localUserId();
    // Positions are sorted instead of rows, which spares the row objects from being copied and
    // emitting during the sort. Afterwards order[i] names the old position of the row that belongs
    // at i.
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto lessThan = [&](size_t ia, size_t ib) {
        const ParticipantsModelData& a = m_rows[ia];
        const ParticipantsModelData& b = m_rows[ib];
        // The local user comes before all others. Two rows that both carry that id compare as
        // equal, since std::sort needs a strict order in which nothing precedes itself.
        if (a.userId() == local) return b.userId() != local;
        if (b.userId() == local) return false;
        if (a.userRight() != b.userRight()) return a.userRight() > b.userRight();
        if (a.dataState() != b.dataState()) return a.dataState() > b.dataState();
        const NameSortKey& ka = keys[ia];
        const NameSortKey& kb = keys[ib];
        // Two empty names count as equal and an empty one follows any other. Rows equal in every
        // step may end in either order, as std::sort is not stable.
        if (kb.empty) return !ka.empty;
        if (ka.empty) return false;
        return NameSortKey::lessThan(ka, kb);
    };
    std::sort(order.begin(), order.end(), lessThan);
    // The values move between the row objects by assignment, so each row
    // emits the changes that reach it.
    const std::vector<ParticipantsModelData> before(m_rows);
    // The copy is needed because a target may still be a later source. With order 2, 0, 1, row 0
    // takes the old row 2, then row 1 needs the old row 0, which has just been overwritten.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != i) m_rows[i] = before[order[i]];
    }
    rebuildIndex();
    emit dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1), allRoles());
}

void ParticipantsModel::rebuildIndex() {
    // When two rows share an id, the later one wins, as it does after an append.
    m_index.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) m_index[m_rows[i].userId()] = static_cast<int>(i);
}
