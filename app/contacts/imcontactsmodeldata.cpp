#include "contacts/imcontactsmodeldata.h"

ImContactsModelData::ImContactsModelData(QObject* parent) : QObject(parent) {}

ImContactsModelData::~ImContactsModelData() = default;

void ImContactsModelData::copyFrom(const ImContactsModelData& o) {
    m_userId = o.m_userId;
    m_email = o.m_email;
    m_remarkName = o.m_remarkName;
    m_firstName = o.m_firstName;
    m_lastName = o.m_lastName;
    m_timestamp = o.m_timestamp;
    m_fstate = o.m_fstate;
    m_ustate = o.m_ustate;
    m_createTime = o.m_createTime;
    m_headColor = o.m_headColor;
}
