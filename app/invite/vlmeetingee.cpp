/*
 * Feeds an address input with the account's earlier invitees and writes newly entered addresses
 * back to the table. Loading fixes m_account, which storing then uses, so addresses go to the
 * account whose list was loaded.
 */
#include "invite/vlmeetingee.h"

#include <QStandardItemModel>

#include "database/meetingeetable.h"
#include "shell/guicommon.h"

VLMeetingee::VLMeetingee(QWidget* parent) : EmailInputter(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_model = new QStandardItemModel(this);
    loadInvitees();
    setCompletionModel(m_model);
    GuiCommon::setWidgetQss(this, QStringLiteral("vlmeeting.qss"));
}

VLMeetingee::~VLMeetingee() {
    // The EmailInputter base is still intact in this body, which addresses() needs.
    if (!m_saveOnDemand) storeInvitees();
}

void VLMeetingee::setSaveInvitees(bool on) { m_saveOnDemand = on; }

bool VLMeetingee::saveInvitees() {
    if (!m_saveOnDemand) return false;
    storeInvitees();
    return true;
}

void VLMeetingee::reloadInvitees() {
    // Cleared first because loadInvitees only appends; with no account or a failed load the list
    // stays empty.
    m_model->clear();
    loadInvitees();
}

void VLMeetingee::loadInvitees() {
    m_account = GuiCommon::loginAccount();
    if (m_account.isEmpty()) return;
    QList<MeetingeeInfo> known;
    if (!MeetingeeTable::getInstance()->load(m_account, known, false)) return;
    for (const MeetingeeInfo& info : known) m_model->appendRow(new QStandardItem(info.meetingee));
}

void VLMeetingee::storeInvitees() {
    QList<MeetingeeInfo> records;
    for (const QString& address : addresses()) {
        MeetingeeInfo info;
        info.username = m_account;
        info.meetingee = address;
        records << info;
    }
    if (!records.isEmpty()) MeetingeeTable::getInstance()->addInvitees(m_account, records);
}
