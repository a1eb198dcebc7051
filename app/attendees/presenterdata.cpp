/*
 * Holds what the attendee list needs to identify, order and draw one participant. The key is made
 * from the user id; the order comes from a priority built of bits, then from a sort form of the
 * name. The states are kept apart from the copied record, so setting a new record leaves priority,
 * name and states as they were.
 */
#include "attendees/presenterdata.h"

#include <QDebug>
#include <charconv>
#include <typeinfo>

#include "attendees/attendeeservices.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "shell/logcategories.h"
#include "vlbasics/namesortkey.h"

namespace {

using SortName = NameSortKey;

SortName sortNameOf(const QString& name) {
    return NameSortKey::of(reinterpret_cast<const char16_t*>(name.constData()), static_cast<std::size_t>(name.size()));
}

// An empty name is never less, nor is anything less than it.
bool sortNameLess(const SortName& a, const SortName& b) {
    if (a.empty || b.empty) return false;
    return NameSortKey::lessThan(a, b);
}

}  // namespace

class PresenterDataPrivate {
public:
    PresenterDataPrivate() : key(PresenterData::keyOf(0)) {}
    explicit PresenterDataPrivate(const RoomUserInfo& i) : info(i), key(PresenterData::keyOf(i.UserID)) {}

    RoomUserInfo info;
    // Kept: the lists ask for it on every insertion, lookup and refresh.
    QString key;
    qint64 priority = 0;
    QString name;
    // Derived from name; both change together in setName, or the order would no longer match the
    // text.
    SortName sortName;
    BYTE audioState = 0;
    BYTE videoState = 0;
    BYTE dataState = 0;
};

PresenterData::PresenterData() : d(std::make_unique<PresenterDataPrivate>()) {}
PresenterData::PresenterData(const RoomUserInfo& info) : d(std::make_unique<PresenterDataPrivate>(info)) {}
PresenterData::~PresenterData() = default;

// As QString::number writes it, without its locale machinery: keys are
// made and looked up on every entry.
QString PresenterData::keyOf(DWORD userId) {
    // Ten digits hold the largest 32-bit id, 4294967295. to_chars writes no terminator, so the
    // length is taken from the end pointer.
    char digits[10];
    const char* end = std::to_chars(digits, digits + sizeof digits, userId).ptr;
    return QString::fromLatin1(digits, static_cast<int>(end - digits));
}

QString PresenterData::key() const { return d->key; }

bool PresenterData::lessThan(VLListViewData* other) {
    // The class is final, so comparing the exact type is the whole check.
    if (!other || typeid(*other) != typeid(PresenterData)) {
        qCDebug(lcMeeting) << "PresenterData compare nullptr";
        return false;
    }
    const auto* o = static_cast<PresenterData*>(other);
    // Larger goes first: a host at 8 precedes a presenter with audio at 4 + 2 + 1 = 7. Names
    // decide only between equal sums.
    if (d->priority != o->d->priority) return d->priority > o->d->priority;
    return sortNameLess(d->sortName, o->d->sortName);
}

void PresenterData::setUserInfo(const RoomUserInfo& info) {
    if (info.UserID != d->info.UserID) d->key = keyOf(info.UserID);
    d->info = info;
}
RoomUserInfo PresenterData::userInfo() const { return d->info; }
DWORD PresenterData::userId() const { return d->info.UserID; }

void PresenterData::setName(const QString& name) {
    d->name = name;
    d->sortName = sortNameOf(name);
}

QString PresenterData::name() const { return d->name; }
void PresenterData::setPriority(qint64 priority) { d->priority = priority; }
qint64 PresenterData::priority() const { return d->priority; }
// OR leaves a bit that is already set alone, so repeated audio signals do not add up.
void PresenterData::addPriorityBits(qint64 bits) { d->priority |= bits; }
void PresenterData::clearPriorityBits(qint64 bits) { d->priority &= ~bits; }
void PresenterData::setAudioState(BYTE state) { d->audioState = state; }
BYTE PresenterData::audioState() const { return d->audioState; }
void PresenterData::setVideoState(BYTE state) { d->videoState = state; }
BYTE PresenterData::videoState() const { return d->videoState; }
void PresenterData::setDataState(BYTE state) { d->dataState = state; }
BYTE PresenterData::dataState() const { return d->dataState; }

// The audio bit is left for the caller to add. A host who also presents gets no presenter bit: the
// local host gives 16 + 8 = 24, a remote presenter with right 2 gives 4 + 1 = 5. Without a
// container the local bit is missing.
int PresenterData::basePriority(DWORD userId, BYTE right, BYTE dataState) {
    int p = 0;
    IConfDataContainer* c = AttendeeServices::container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    if (users && users->GetLocalUserID() == userId) p += kLocalBit;
    if (right == 3) p += kHostBit;
    if (dataState == 2 && right != 3) p += kPresenterBit;
    if (right == 2) p += kAttendeeBit;
    return p;
}

bool PresenterData::nameLessThan(const QString& a, const QString& b) {
    return sortNameLess(sortNameOf(a), sortNameOf(b));
}
