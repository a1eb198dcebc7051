/*
 * Stores one contact's values and emits a change signal from the setters, which is how bound views
 * follow it. Most setters come from one macro that ignores an equal value; the remark name and the
 * in-chat flag have their own, as the first also drives the group letter and the second skips the
 * comparison. copyFrom goes through all of them, while the copy constructor fills the members
 * directly.
 */
#include "contacts/imcontactsmodeldata.h"

#define VL_SETTER(Name, member, Type, signal) \
    void ImContactsModelData::Name(Type v) {  \
        if (member == v) return;              \
        member = v;                           \
        emit signal(v);                       \
    }

ImContactsModelData::ImContactsModelData(QObject* parent) : QObject(parent) {}

ImContactsModelData::ImContactsModelData(const ImContactsModelData& o)
    : QObject(nullptr),
      m_userId(o.m_userId),
      m_email(o.m_email),
      m_remarkName(o.m_remarkName),
      m_firstName(o.m_firstName),
      m_lastName(o.m_lastName),
      m_timestamp(o.m_timestamp),
      m_fstate(o.m_fstate),
      m_ustate(o.m_ustate),
      m_createTime(o.m_createTime),
      m_headColor(o.m_headColor),
      m_selected(o.m_selected),
      m_grouName(o.m_grouName),
      m_inChats(o.m_inChats) {}

ImContactsModelData::~ImContactsModelData() = default;

void ImContactsModelData::copyFrom(const ImContactsModelData& o) {
    setUserId(o.m_userId);
    setEmail(o.m_email);
    setRemarkName(o.m_remarkName);
    setFirstName(o.m_firstName);
    setLastName(o.m_lastName);
    setTimestamp(o.m_timestamp);
    setFstate(o.m_fstate);
    setUstate(o.m_ustate);
    setCreateTime(o.m_createTime);
    setHeadColor(o.m_headColor);
    setSelected(o.m_selected);
    // Has to follow setRemarkName, which derives a letter of its own: copying the name "bob" with
    // group "X" first gives "B", then "X".
    setGrouName(o.m_grouName);
    setInChats(o.m_inChats);
}

QString ImContactsModelData::groupLetter(const QString& remarkName) {
    if (remarkName.isEmpty()) return QString();
    const ushort c = remarkName.at(0).unicode();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return QString(QChar(c)).toUpper();
    return QStringLiteral("#");
}

VL_SETTER(setUserId, m_userId, qulonglong, userIdChanged)
VL_SETTER(setEmail, m_email, const QString&, emailChanged)
VL_SETTER(setFirstName, m_firstName, const QString&, firstNameChanged)
VL_SETTER(setLastName, m_lastName, const QString&, lastNameChanged)
VL_SETTER(setTimestamp, m_timestamp, qulonglong, timestampChanged)
VL_SETTER(setFstate, m_fstate, int, fstateChanged)
VL_SETTER(setUstate, m_ustate, int, ustateChanged)
VL_SETTER(setCreateTime, m_createTime, qulonglong, createTimeChanged)
VL_SETTER(setHeadColor, m_headColor, const QString&, headColorChanged)
VL_SETTER(setSelected, m_selected, bool, selectedChanged)
VL_SETTER(setGrouName, m_grouName, const QString&, grouNameChanged)

void ImContactsModelData::setRemarkName(const QString& v) {
    if (m_remarkName == v) return;
    // Runs before the name is stored, so a handler of grouNameChanged still reads the old name,
    // while one of remarkNameChanged sees both new values.
    if (!v.isEmpty()) setGrouName(groupLetter(v));
    m_remarkName = v;
    emit remarkNameChanged(v);
}

void ImContactsModelData::setInChats(bool v) {
    // With no comparison here, each copyFrom emits inChatsChanged even between equal contacts.
    m_inChats = v;
    emit inChatsChanged(v);
}
