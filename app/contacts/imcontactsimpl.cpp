/*
 * Serves the user's actions on contacts: searching, starting a meeting with one, opening chat and
 * detail windows, and deleting. A search keeps its group and keyword so that runSearch can repeat
 * it when the contacts change. startMeeting only remembers the contact; the invitation follows in
 * slotStartMeetingResponse once there is a room. Deletion also takes two steps, the question in
 * removeContacts and the work in deleteAnswered.
 */
#include "contacts/imcontactsimpl.h"

#include <QDateTime>
#include <QPointer>

#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "database/imdatabase.h"
#include "database/timezonetables.h"
#include "im/imtbldevice.h"
#include "im/vlmeetingstatus.h"
#include "invite/meetinginviteuserimpl.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/homeactions.h"
#include "shell/vlsignaler.h"
#include "widgets/messageboxmanage.h"

namespace {

QString lan(const char* key, const QString& text) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), text);
}

ImContactsModel* allContacts() {
    ImContactsMgr* mgr = ImContactsMgr::getInstance();
    return mgr != nullptr ? mgr->allContactsModel() : nullptr;
}

}  // namespace

void ImContactsImpl::InviteDeleter::operator()(MeetingInviteUserImpl* p) const {
    if (p == nullptr) return;
    // The signals are cut first, so nothing emitted while p is being destroyed reaches an object
    // that may itself be going away.
    QObject::disconnect(p, nullptr, nullptr, nullptr);
    delete p;
}

ImContactsImpl::ImContactsImpl(QObject* parent) : QObject(parent), m_searchModel(new ImContactsModel(this)) {
    m_startConnection = connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_startResponse, this,
                                &ImContactsImpl::slotStartMeetingResponse);
}

ImContactsImpl::~ImContactsImpl() { disconnect(m_startConnection); }

void ImContactsImpl::searchContacts(int nGroupType, QString strKeyWord) {
    m_groupType = nGroupType;
    m_keyword = strKeyWord;
    runSearch();
}

void ImContactsImpl::runSearch() {
    // An empty keyword leaves the results as they are; clearSearchData is what empties them. As it
    // clears the keyword too, a later contact change does not bring the old results back.
    if (m_keyword.isEmpty()) return;
    ImContactsMgr* mgr = ImContactsMgr::getInstance();
    if (mgr == nullptr) return;
    ImContactsModel* source = m_groupType == 0   ? mgr->allContactsModel()
                              : m_groupType == 1 ? mgr->velmoraContactsModel()
                                                 : nullptr;
    if (source == nullptr) return;
    // The list points at the source model's own rows, so it is rebuilt on each run and must not be
    // kept.
    QList<const ImContactsModelData*> matches;
    for (const ImContactsModelData* row : source->dataList()) {
        if (row->remarkName().contains(m_keyword, Qt::CaseInsensitive) ||
            row->email().contains(m_keyword, Qt::CaseInsensitive))
            matches.append(row);
    }
    // The same contacts as before (a state push, a rename): patched in place.
    if (m_searchModel->refreshInPlace(matches)) return;
    m_searchModel->clear();
    for (const ImContactsModelData* row : matches) m_searchModel->appendContact(row);
}

void ImContactsImpl::slotUpdateImContacts() { runSearch(); }

void ImContactsImpl::clearSearchData() {
    m_searchModel->clear();
    m_keyword.clear();
}

void ImContactsImpl::startMeeting(qulonglong nUserId) {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    if (status != nullptr && status->isInMeeting()) return;
    // Set before the start is requested, as the answer may come during that call. A second start
    // before the answer replaces the contact, so only the last one is invited.
    m_rememberedUser = nUserId;
    if (!HomeActions::startMeeting()) emit VLSignaler::getInstance()->sig_meeting_startRequest(MeetingRequest());
}

QString ImContactsImpl::inviteeAddress(quint64 userId) {
    if (ImContactsModel* all = allContacts()) {
        ImContactsModelData row;
        // A contact row decides even if its e-mail is empty; the database is asked only about
        // users who are not among the contacts.
        if (all->findContact(userId, row)) return row.email();
    }
    QString email;
    if (ImDatabase* db = ImDatabase::getInstance())
        if (db->queryUserEmail(userId, email)) return email;
    return QString();
}

void ImContactsImpl::slotStartMeetingResponse(MeetingResponse response) {
    // Any answer ends the wait: a failed start does not hand the contact to
    // the next meeting, whoever starts it.
    const quint64 userId = m_rememberedUser;
    m_rememberedUser = 0;
    if (userId == 0 || !response.success) return;
    IConfDataContainer* container = m_container != nullptr ? m_container : CoreServices::dataContainer();
    const RoomInfo* room = container != nullptr ? container->GetCurrentRoomInfo() : nullptr;
    if (room == nullptr || room->RoomID == 0 || allContacts() == nullptr) return;
    QStringList addresses;
    const QString address = inviteeAddress(userId);
    // Without an address the list stays empty, but the user id is still passed to inviteUsers.
    if (!address.isEmpty()) addresses << address;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(room->StartTime);
    // Created at the first invitation and reused, so the error signal is connected once.
    if (!m_invite) {
        m_invite.reset(new MeetingInviteUserImpl);
        connect(m_invite.get(), &MeetingInviteUserImpl::sigErrorMsg, this, &ImContactsImpl::sigErrorMsg);
    }
    if (m_container != nullptr) m_invite->setContainer(m_container);
    m_invite->inviteUsers(room->RoomID, addresses, {userId}, start, currentTimeZoneCode());
}

void ImContactsImpl::startChat(qlonglong nUserId) {
    ChatsContentWinMgr* chats = ChatsContentWinMgr::getInstance();
    if (chats == nullptr) return;
    chats->setCurrentChatInfo(nUserId, 0, 1);
    chats->show();
}

void ImContactsImpl::showDetail(qulonglong nUserId) {
    VlContactsDetailWinMgr* win = VlContactsDetailWinMgr::getInstance();
    if (win == nullptr) return;
    win->setContactById(nUserId, false);
    win->show();
}

void ImContactsImpl::joinVelmora(qulonglong nUserId) { showDetail(nUserId); }

// Differs from showDetail only in the true given to setContactById.
void ImContactsImpl::edit(qulonglong nUserId) {
    VlContactsDetailWinMgr* win = VlContactsDetailWinMgr::getInstance();
    if (win == nullptr) return;
    win->setContactById(nUserId, true);
    win->show();
}

void ImContactsImpl::addContacts() { HomeActions::showAddContacts(); }

void ImContactsImpl::removeContacts(qulonglong nUserId) {
    ImContactsModel* all = allContacts();
    ImContactsModelData row;
    if (all == nullptr || !all->findContact(nUserId, row)) return;
    MessageBoxInfo info;
    info.id = 5;
    info.title = lan("VL10522", QStringLiteral("Velmora"));
    // The contact as its row names it.
    const QString shown = row.remarkName().trimmed();
    // A name made only of blanks is empty after trimming, and the e-mail is shown for it.
    info.text = lan("VL10374", QStringLiteral("确定将该%1从联系人中删除？")).arg(shown.isEmpty() ? row.email() : shown);
    info.focusButton = 0;
    QPointer<ImContactsImpl> self(this);
    const quint64 userId = nUserId;
    // The answer may come after this object is gone, so the callback checks the QPointer. It
    // carries the user id and not the row, which is local to this call.
    info.callback = [self, userId](MessageBoxReply reply) {
        if (self) self->deleteAnswered(userId, reply);
    };
    MessageboxManage::getInstance()->showQuestion(info);
}

void ImContactsImpl::deleteAnswered(quint64 userId, int reply) {
    // Reply 1 leaves the contact alone; every other reply goes on to the deletion.
    if (reply == 1) return;
    if (ImTblDevice::getInstance()->deleteFriend(userId)) {
        VlContactsDetailWinMgr* win = VlContactsDetailWinMgr::getInstance();
        // The detail window is closed only if it shows the deleted user; one open on another
        // contact stays. This comes before sig_contactsDelete, while the window's contact data can
        // still be compared.
        if (win != nullptr && win->showState()) {
            ImContactsModelData* shown = win->getContactsData();
            if (shown != nullptr && shown->userId() == userId) win->close();
        }
        emit VLSignaler::getInstance()->sig_contactsDelete(userId);
        return;
    }
    MessageBoxInfo info;
    info.id = 5;
    info.title = lan("VL10522", QStringLiteral("Velmora"));
    info.text = lan("VL10149", QStringLiteral("删除失败，请重试"));
    MessageboxManage::getInstance()->showInformation(info);
}
