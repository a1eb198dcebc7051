/*
 * Keeps three contact lists in step: the full list, the search result and the picks. Picking
 * copies a row into the picks and marks it in the other two lists; invite reads ids and addresses
 * from the picks and hands them to the inviter, whose finish signal ends the loading state. A
 * contacts update prunes the picks and rebuilds the search, and loadInvitation resets everything
 * for a new round.
 */
#include "contacts/invitebycontactsimpl.h"

#include <QPointer>
#include <QSet>
#include <QtDebug>

#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "invite/meetinginviteuserimpl.h"
#include "shell/homeside.h"
#include "shell/logcategories.h"

struct InviteByContactsImpl::Private {
    ImContactsModel* search = nullptr;  // children of the object
    ImContactsModel* picked = nullptr;
    std::unique_ptr<MeetingInviteUserImpl> inviter;
    QPointer<ImContactsModel> all;  // set by tests
    // Tells a null model that was set on purpose from no model set at all.
    bool allSet = false;
    QString key;
    // Kept because the finish signal carries no room, while slotInviteFinished needs one to
    // refresh.
    uint roomId = 0;  // of the invitation being sent
};

InviteByContactsImpl::InviteByContactsImpl(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->search = new ImContactsModel(this);
    d->picked = new ImContactsModel(this);
    d->inviter = std::make_unique<MeetingInviteUserImpl>();
    connect(d->inviter.get(), &MeetingInviteUserImpl::sigInviteFinished, this,
            &InviteByContactsImpl::slotInviteFinished);
    connect(d->inviter.get(), &MeetingInviteUserImpl::sigErrorMsg, this, &InviteByContactsImpl::slotErrorMsg);
    if (ImContactsMgr* contacts = ImContactsMgr::getInstance())
        connect(contacts, &ImContactsMgr::sigContactsUpdated, this, &InviteByContactsImpl::slotUpdateContantEnd);
    // Compile-checked: a mistyped signature would connect nothing.
    if (ImTblDevice* table = ImTblDevice::getInstance())
        connect(table, &ImTblDevice::userStateChange, this, &InviteByContactsImpl::slotContactsStateChange);
}

// The inviter dies with d after this body, so its signals are cut first. The two singletons are
// fetched again and tested, as they may be gone by now.
InviteByContactsImpl::~InviteByContactsImpl() {
    disconnect(d->inviter.get(), nullptr, this, nullptr);
    if (ImContactsMgr* contacts = ImContactsMgr::getInstance()) disconnect(contacts, nullptr, this, nullptr);
    if (ImTblDevice* table = ImTblDevice::getInstance()) disconnect(table, nullptr, this, nullptr);
}

void InviteByContactsImpl::setAllContactsModel(ImContactsModel* model) {
    d->all = model;
    d->allSet = true;
}

MeetingInviteUserImpl* InviteByContactsImpl::inviter() const { return d->inviter.get(); }

ImContactsModel* InviteByContactsImpl::allContacts() const {
    // After setAllContactsModel its value counts even when null; the contacts manager is asked
    // only if that was never called.
    if (d->allSet) return d->all;
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    return contacts != nullptr ? contacts->allContactsModel() : nullptr;
}

void InviteByContactsImpl::setInviteLoading(bool loading) {
    m_inviteLoading = loading;
    emit inviteLoadingChanged(loading);
}

ImContactsModel* InviteByContactsImpl::searchContactsModel() const { return d->search; }

ImContactsModel* InviteByContactsImpl::selectContactsModel() const { return d->picked; }

void InviteByContactsImpl::searchContacts(const QString& strKeyWord) {
    d->key = strKeyWord;
    refreshSearchResult();
}

void InviteByContactsImpl::refreshSearchResult() {
    // Cleared before the checks, so an empty key or a missing list leaves an empty result and not
    // the previous one.
    d->search->clear();
    ImContactsModel* all = allContacts();
    if (d->key.isEmpty() || all == nullptr) return;
    for (const ImContactsModelData* row : all->dataList()) {
        // A match in either field is enough, whatever the case: the key "ann" finds the remark
        // name "Joanna".
        if (row->remarkName().contains(d->key, Qt::CaseInsensitive) ||
            row->email().contains(d->key, Qt::CaseInsensitive)) {
            d->search->appendContact(row);
        }
    }
}

// Callers change the picks themselves; this carries only the mark into the two lists a contact can
// be picked from.
void InviteByContactsImpl::mirrorSelected(qulonglong userId, bool selected) {
    if (ImContactsModel* all = allContacts()) all->setDataById(userId, ImContactsModel::SelectedRole, selected);
    d->search->setDataById(userId, ImContactsModel::SelectedRole, selected);
}

bool InviteByContactsImpl::addSelectContacts(qulonglong nUserId) {
    // An existing pick counts as success and gets no second row.
    if (d->picked->containsUser(nUserId)) return true;
    ImContactsModel* all = allContacts();
    ImContactsModelData row;
    // An id unknown to the full list is refused before the picks or marks are touched.
    if (all == nullptr || !all->findContact(nUserId, row)) return false;
    d->picked->appendContact(&row);
    mirrorSelected(nUserId, true);
    return true;
}

bool InviteByContactsImpl::removeSelectContacts(qulonglong nUserId) {
    // The mark is cleared even if the id was not among the picks, and the result is true either
    // way.
    d->picked->removeContact(nUserId);
    mirrorSelected(nUserId, false);
    return true;
}

void InviteByContactsImpl::selectAllContacts(bool bSearch) {
    ImContactsModel* all = allContacts();
    if (all == nullptr) return;
    ImContactsModel* source = bSearch ? d->search : all;
    const QList<ImContactsModelData*> rows = source->dataList();
    // Each id once: not yet picked, and not twice in the source.
    QSet<qulonglong> seen;
    seen.reserve(rows.size());
    QList<const ImContactsModelData*> added;
    added.reserve(rows.size());
    for (const ImContactsModelData* row : rows) {
        const qulonglong id = row->userId();
        // With 5 already picked, source ids 5, 7, 7, 9 add only 7 and 9.
        if (d->picked->containsUser(id) || seen.contains(id)) continue;
        seen.insert(id);
        added.append(row);
    }
    // One insertion into the picks, then the lists' "selected" marks.
    d->picked->appendContacts(added);
    // Gathered so that each list gets all its marks in one call instead of one per row.
    QList<qulonglong> ids;
    ids.reserve(added.size());
    for (const ImContactsModelData* row : qAsConst(added)) ids.append(row->userId());
    if (ImContactsModel* list = allContacts()) list->setSelectedByIds(ids, true);
    d->search->setSelectedByIds(ids, true);
}

// With bSearch only the found contacts are dropped: picks 1, 2, 3 and a search result of 2, 3
// leave 1 picked.
void InviteByContactsImpl::cancelAllSelectContacts(bool bSearch) {
    ImContactsModel* all = allContacts();
    if (all == nullptr) return;
    ImContactsModel* source = bSearch ? d->search : all;
    const QList<ImContactsModelData*> rows = source->dataList();
    for (const ImContactsModelData* row : rows) d->picked->removeContact(row->userId());
    // Picks outside the search result must keep their mark in the full list, so after a search it
    // is unmarked row by row and not cleared as a whole.
    if (bSearch) {
        for (const ImContactsModelData* row : rows)
            all->setDataById(row->userId(), ImContactsModel::SelectedRole, false);
    } else {
        all->clearSelection();
    }
    // Clearing the whole search list fits both cases: its rows are either the source itself or a
    // selection from the full list.
    d->search->clearSelection();
}

bool InviteByContactsImpl::loadInvitation() {
    // If the key stayed, the next contacts update would bring the old search result back through
    // refreshSearchResult.
    d->key.clear();
    d->search->clear();
    d->picked->clear();
    if (ImContactsModel* all = allContacts()) all->clearSelection();
    return true;
}

bool InviteByContactsImpl::invite(uint nRoomID, const QDateTime& dtStartTime, const QString& strTimeZone) {
    // Switched on before the request, so that a finish signal raised during inviteUsers still has
    // the last word.
    setInviteLoading(true);
    QList<quint64> ids;
    QStringList emails;
    // Both lists are filled in one pass, so the same position in each belongs to the same contact.
    for (const ImContactsModelData* row : d->picked->dataList()) {
        ids << row->userId();
        emails << row->email();
    }
    // Stored before the call for the same reason: slotInviteFinished reads it.
    d->roomId = nRoomID;
    d->inviter->inviteUsers(nRoomID, emails, ids, dtStartTime, strTimeZone);
    return true;
}

// The page hears inviteFinish last, when loading is already off and the refresh of the room's
// invitees has been asked for.
void InviteByContactsImpl::slotInviteFinished() {
    setInviteLoading(false);
    HomeSide::refreshMeetingInvitees(d->roomId);
    emit inviteFinish();
}

// Writes to the log only; the loading state is ended by slotInviteFinished.
void InviteByContactsImpl::slotErrorMsg(QString strError) {
    qCWarning(lcHome) << "InvitationImpl::slotErrorMsg::strError=" << strError;
}

void InviteByContactsImpl::slotUpdateContantEnd() {
    ImContactsModel* all = allContacts();
    if (all == nullptr) return;
    const QList<ImContactsModelData*> rows = d->picked->dataList();
    // Removal waits until the loop is over, so the picks do not change while their rows are being
    // read.
    QList<qulonglong> gone;
    for (const ImContactsModelData* row : rows) {
        if (all->containsUser(row->userId())) {
            // The updated list need not carry the marks any more, so they are set again from the
            // picks.
            all->setDataById(row->userId(), ImContactsModel::SelectedRole, true);
        } else {
            gone << row->userId();
        }
    }
    for (qulonglong id : gone) d->picked->removeContact(id);
    // Runs last, so that the result is rebuilt from the updated list with the picks already
    // marked.
    refreshSearchResult();
}

// The map goes from user id to state. Only the two lists owned by this object are written here,
// not the full list.
void InviteByContactsImpl::slotContactsStateChange(ImUserStateMap mapState) {
    for (auto it = mapState.constBegin(); it != mapState.constEnd(); ++it) {
        d->search->setDataById(it.key(), ImContactsModel::UstateRole, static_cast<int>(it.value()));
        d->picked->setDataById(it.key(), ImContactsModel::UstateRole, static_cast<int>(it.value()));
    }
}
