/*
 * Keeps an item's expanded flag, head flag and cached group key; the key is empty until
 * updateGroupKey runs and does not follow later changes of groupName().
 */
#include "widgets/listgroupdata.h"

#include "base/md5digest.h"

class ListGroupDataPrivate {
public:
    bool expanded = true;
    bool groupHead = false;
    QString groupKey;
};

ListGroupData::ListGroupData() : d(std::make_unique<ListGroupDataPrivate>()) {}

ListGroupData::~ListGroupData() = default;

void ListGroupData::setExpanded(bool expanded) { d->expanded = expanded; }
bool ListGroupData::isExpanded() const { return d->expanded; }
void ListGroupData::setGroupHead(bool head) { d->groupHead = head; }
bool ListGroupData::isGroupHead() const { return d->groupHead; }
QString ListGroupData::groupKey() const { return d->groupKey; }
void ListGroupData::updateGroupKey() { d->groupKey = groupKeyOf(groupName()); }

QString ListGroupData::groupKeyOf(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    unsigned char digest[16];
    // The 16-byte digest gives a 32-digit key; a null name and an empty one share a key, as both
    // convert to zero bytes.
    MD5Digest(utf8.constData(), utf8.size(), digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex());
}
