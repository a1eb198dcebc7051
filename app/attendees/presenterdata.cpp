#include "attendees/presenterdata.h"

#include <QDebug>

#include "attendees/attendeeservices.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "vlbasics/chinesetopinyin.h"

namespace {

struct SortName {
    std::string pinyin;
    bool readings = false;
};

SortName sortNameOf(const QString& name) {
    SortName s;
    const std::u16string wide = name.toStdU16String();
    s.pinyin = chinesetopinyin::convert(wide);
    std::string plain;
    plain.reserve(wide.size());
    for (char16_t c : wide) plain.push_back(static_cast<char>(c & 0xFF));
    s.readings = s.pinyin != plain;
    return s;
}

bool sortNameLess(const QString& a, const SortName& sa, const QString& b, const SortName& sb) {
    if (a.isEmpty() || b.isEmpty()) return false;
    if (sa.readings == sb.readings) return sa.pinyin < sb.pinyin;
    return !sa.readings;
}

}  // namespace

class PresenterDataPrivate {
public:
    RoomUserInfo info;
    qint64 priority = 0;
    QString name;
    SortName sortName;
    BYTE audioState = 0;
    BYTE videoState = 0;
    BYTE dataState = 0;
};

PresenterData::PresenterData() : d(std::make_unique<PresenterDataPrivate>()) {}
PresenterData::~PresenterData() = default;

QString PresenterData::key() const { return QString::number(d->info.UserID); }

bool PresenterData::lessThan(VLListViewData* other) {
    auto* o = dynamic_cast<PresenterData*>(other);
    if (!o) {
        qDebug() << "PresenterData compare nullptr";
        return false;
    }
    if (d->priority != o->d->priority) return d->priority > o->d->priority;
    return sortNameLess(d->name, d->sortName, o->d->name, o->d->sortName);
}

void PresenterData::setUserInfo(const RoomUserInfo& info) { d->info = info; }
RoomUserInfo PresenterData::userInfo() const { return d->info; }
DWORD PresenterData::userId() const { return d->info.UserID; }

void PresenterData::setName(const QString& name) {
    d->name = name;
    d->sortName = sortNameOf(name);
}

QString PresenterData::name() const { return d->name; }
void PresenterData::setPriority(qint64 priority) { d->priority = priority; }
qint64 PresenterData::priority() const { return d->priority; }
void PresenterData::addPriorityBits(qint64 bits) { d->priority |= bits; }
void PresenterData::clearPriorityBits(qint64 bits) { d->priority &= ~bits; }
void PresenterData::setAudioState(BYTE state) { d->audioState = state; }
BYTE PresenterData::audioState() const { return d->audioState; }
void PresenterData::setVideoState(BYTE state) { d->videoState = state; }
BYTE PresenterData::videoState() const { return d->videoState; }
void PresenterData::setDataState(BYTE state) { d->dataState = state; }
BYTE PresenterData::dataState() const { return d->dataState; }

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
    return sortNameLess(a, sortNameOf(a), b, sortNameOf(b));
}
