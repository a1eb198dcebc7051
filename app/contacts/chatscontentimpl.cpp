/*
 * Drives the chat window: opening, selecting and closing chats, paging through history, sending
 * and resending. Requests go to the chat adapter, whose signals bring the results to the slots
 * here; the message slots look the chat up again by id and source, because it may have gone
 * meanwhile. A sent message is shown at once in state 1 under a new GUID, and the reply finds it
 * by that GUID and sets state 0 or 2. Selecting a chat marks it read and asks for its first page
 * if none is loaded or on its way; deselecting empties it, so that a later selection loads afresh.
 */
#include "contacts/chatscontentimpl.h"

#include <QDateTime>
#include <QDebug>
#include <QUuid>

#include "contacts/chatscontentmodel.h"
#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/chatsopenlistmodel.h"
#include "contacts/imchatimpl.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "database/imchatmsgdetail.h"
#include "im/immicroservice.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/loginusermgr.h"

namespace {

// Looked up at each use instead of being kept; the callers test it for null.
ChatsListModel* listModel() { return ChatsDataMgr::currentListModel(); }

ImChatImpl* adapter() { return ChatsDataMgr::currentChat(); }

Im::ImMsgSource toSource(int source) { return static_cast<Im::ImMsgSource>(source); }

// Zero when nobody is signed in.
quint64 loginUserId() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    return mgr == nullptr || mgr->loginUser() == nullptr ? 0 : mgr->loginUser()->userId();
}

QString loginUserName() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    return mgr == nullptr || mgr->loginUser() == nullptr ? QString() : mgr->loginUser()->displayName();
}

// The key must stay equal to the one ChatsContentModel::indexOfMatch reads; otherwise state
// changes find no row.
QVariant guidMatch(const QString& guid) { return QVariantMap{{QStringLiteral("msgGuid"), guid}}; }

}  // namespace

ChatsContentImpl::ChatsContentImpl(QObject* parent) : QObject(parent) {
    m_openList = new ChatsOpenListModel(this);
    if (ImChatImpl* chat = adapter()) {
        connect(chat, &ImChatImpl::sigChatMsgFinished, this, &ChatsContentImpl::slotChatMsgFinished);
        connect(chat, &ImChatImpl::sigSendSuccess, this, &ChatsContentImpl::slotSendSuccess);
        connect(chat, &ImChatImpl::sigUserInfo, this, &ChatsContentImpl::slotUserInfo);
    }
    // The link's own word: the facade's signals are the service's replies.
    connect(ImBizService::getInstance()->connection(), &ImMicroservice::sgl_linkChanged, this, [this](bool connected) {
        // Repeated reports of the same state are dropped, so the signal marks real changes.
        if (m_imConnected == connected) return;
        m_imConnected = connected;
        emit imConnectedChanged(connected);
    });
    // A sign-in of its own (after a logout while the link was down) is a link too.
    connect(ImBizService::getInstance(), &ImBizService::sgl_userLogin, this, [this](bool ok, Im::User::UserLoginRsp) {
        // A failed sign-in leaves the flag as it is; lowering it is left to the link signal above.
        if (!ok || m_imConnected) return;
        m_imConnected = true;
        emit imConnectedChanged(true);
    });
}

ChatsContentImpl::~ChatsContentImpl() = default;

void ChatsContentImpl::setLoading(bool v) {
    m_loading = v;
    emit loadingChanged(v);
}

// Shows the message first and sends it afterwards. The result is true even when the chat is
// unknown or the send is refused; a refusal shows in the message's state instead.
bool ChatsContentImpl::sendChatMsg(qint64 id, int source, QString msg) {
    ChatsListModel* list = listModel();
    ChatsContentModel* content = list == nullptr ? nullptr : list->contentModelById(id, source);
    if (content == nullptr) return true;
    const QString guid = QUuid::createUuid().toString();
    const QDateTime now = QDateTime::currentDateTime();
    ChatsContentModelData shown;
    shown.setClientId(loginUserId());
    shown.setClientName(loginUserName());
    shown.setContent(msg);
    // State 1 lasts until slotSendSuccess sets 0 for sent or 2 for failed. Chats type 0 below
    // marks an own message, as in slotChatMsgFinished, where messages from others get 1.
    shown.setMsgState(1);
    shown.setMsgTime(now);
    shown.setChatsType(0);
    shown.setMsgGuid(guid);
    // The row must be in the model before the adapter is called: a reply arriving during that call
    // is matched by GUID and would find nothing.
    content->appendMsg(shown);
    ChatsListModelData* row = list->findListModelDataById(id, source);
    // The first message turns a row made by addChatsUser into an ordinary one, whether or not the
    // send then succeeds.
    if (row != nullptr && row->temporary()) list->setChatData(id, source, ChatsListModel::TemporaryRole, false);
    ImChatImpl* chat = adapter();
    const bool sent = chat != nullptr && chat->sendChatMsg(id, toSource(source), guid,
                                                           static_cast<qulonglong>(now.toSecsSinceEpoch()), msg);
    // A refused message stays visible in state 2, from where reSendChatMsg can take it up.
    if (!sent) content->setMsgRole(guidMatch(guid), ChatsContentModel::MsgStateRole, 2);
    if (ChatsDataMgr* mgr = ChatsDataMgr::getInstance()) mgr->chatsImpl()->itemToTop(id, source);
    itemToTop(id, source);
    return true;
}

void ChatsContentImpl::slotSendSuccess(bool bResult, QVariant chatMsgDetailVar) {
    ChatsListModel* list = listModel();
    if (list == nullptr) return;
    const ImChatMsgDetail detail = chatMsgDetailVar.value<ImChatMsgDetail>();
    const int source = detail.msgSource();
    // Source 0 is a one-to-one chat, known by the receiving user; with another source the group id
    // names the chat.
    const quint64 id = source != 0 ? detail.groupId() : detail.destUserId();
    ChatsContentModel* content = list->contentModelById(id, source);
    if (content == nullptr) return;
    ChatsContentModelData* shown = content->findMsgByGuid(detail.localMsgUuid());
    // The row may be gone, for instance when the chat was deselected and emptied before the reply
    // came.
    if (shown == nullptr) return;
    // Once the id is positive, the row can serve as the starting point that firstMsgId looks for
    // when history is paged.
    shown->setMsgId(static_cast<qlonglong>(detail.msgId()));
    shown->setMsgTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(detail.msgTime())).toLocalTime());
    content->setMsgRole(guidMatch(detail.localMsgUuid()), ChatsContentModel::MsgStateRole, bResult ? 0 : 2);
}

// Replaces the failed message by a new one at the end of the chat, with a new GUID and the present
// time. An index outside the model changes nothing and still returns true.
bool ChatsContentImpl::reSendChatMsg(qint64 id, int source, int index) {
    ChatsListModel* list = listModel();
    ChatsContentModel* content = list == nullptr ? nullptr : list->contentModelById(id, source);
    ChatsContentModelData* failed = content == nullptr ? nullptr : content->msgAt(index);
    if (failed == nullptr) return true;
    // Text and GUID are copied out first, because removeMsgAt gives up the row they belong to.
    const QString text = failed->content();
    const QString guid = failed->msgGuid();
    // The stored copy goes by its old GUID, since sendChatMsg makes a new one; left in place, it
    // could come back beside the resent message when the chat is loaded again.
    if (ImChatImpl* chat = adapter()) chat->removeLocalMsg(toSource(source), guid);
    content->removeMsgAt(index);
    sendChatMsg(id, source, text);
    emit chatsContentViewAtEnd(id, source);
    return true;
}

bool ChatsContentImpl::startMeeting(qint64 id) {
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    if (contacts != nullptr && contacts->contactsImpl() != nullptr)
        contacts->contactsImpl()->startMeeting(static_cast<qulonglong>(id));
    return true;
}

bool ChatsContentImpl::closeChat(int index, qint64 id, int source) {
    ChatsContentWinMgr* win = ChatsContentWinMgr::getInstance();
    if (win == nullptr) return false;
    if (win->clientId() == id && win->source() == source) {
        // The neighbour is asked for while the closing chat is still listed, because index refers
        // to that list. A result of -1 means there is none, and the window keeps its client.
        const qint64 next = m_openList->neighbourClientId(index);
        if (next != -1) win->setClientId(next);
    }
    // A chat leaving the window is no longer selected: otherwise its later
    // messages would be marked read with nobody seeing them.
    if (m_openList->containsOpenChat(id, source)) switchChat(id, source, false);
    m_openList->removeOpenChat(id, source);
    if (m_openList->count() == 0) win->close();
    return true;
}

// Returns false in one case: the chat to select has no row in the chat list. Deselecting always
// returns true.
bool ChatsContentImpl::switchChat(qint64 id, int source, bool bSelect) {
    ChatsListModel* list = listModel();
    if (list == nullptr) return true;
    if (ImContactsMgr* contacts = ImContactsMgr::getInstance())
        contacts->setContactInChat(static_cast<quint64>(id), bSelect);
    list->setChatData(id, source, ChatsListModel::ItemActiveRole, bSelect);
    ChatsListModelData* row = list->findListModelDataById(id, source);
    if (!bSelect) {
        if (row != nullptr) {
            // Emptying and resetting loaded belong together. A row left loaded without messages
            // would not fetch its first page again, and one left unloaded with messages would get
            // that page appended below them.
            if (row->contentModel() != nullptr) row->contentModel()->clear();
            row->setLoaded(false);
        }
        return true;
    }
    ImChatImpl* chat = adapter();
    if (chat == nullptr) return true;
    if (row == nullptr) return false;
    chat->setChatRead(row->clientId(), toSource(row->source()));
    if (source == 0) chat->queryUserInfo(static_cast<qulonglong>(id), false);
    // Zeroed before the list refreshes its unread count, so that the refresh works with the new
    // value.
    row->setUnReadCount(0);
    list->refreshAllUnReadCount();
    if (row->loaded()) return true;
    const QPair<quint64, int> key(static_cast<quint64>(id), source);
    if (m_firstPagePending.contains(key)) return true;
    // Entered before the request: a reply arriving during the call removes the key, and a key
    // inserted after that would stay and block later loads. A chat deselected and selected again
    // while its page is under way makes do with that one reply.
    m_firstPagePending.insert(key);
    setLoading(true);
    // A refused request is undone here; a key left behind would make later selections skip the
    // load.
    if (!chat->loadChatMsgs(0, static_cast<qulonglong>(id), toSource(source), 0, kPageSize)) {
        m_firstPagePending.remove(key);
        setLoading(false);
    }
    return true;
}

// Returns false when the chat is already open. A nonzero from also gives a known contact a row in
// the chat list if it has none; an unknown contact is opened without a row.
bool ChatsContentImpl::addChatsUser(qint64 id, int source, uint from) {
    if (m_openList->containsOpenChat(id, source)) return false;
    ChatsListModel* list = listModel();
    if (from != 0 && list != nullptr && !list->containsChat(id, source)) {
        ImContactsMgr* contacts = ImContactsMgr::getInstance();
        ImContactsModelData* contact = contacts == nullptr || contacts->allContactsModel() == nullptr
                                           ? nullptr
                                           : contacts->allContactsModel()->findModelDataById(id);
        if (contact != nullptr) {
            // A friend without a remark name is named as the adapter names
            // users (names, else the address before its at sign).
            Im::User::FriendInfo info;
            info.set_remark_name(contact->remarkName().toStdString());
            info.set_first_name(contact->firstName().toStdString());
            info.set_last_name(contact->lastName().toStdString());
            info.set_email(contact->email().toStdString());
            const QString name = ImChatImpl::friendDisplayName(info);
            ChatsListModelData row;
            row.setClientId(static_cast<qulonglong>(id));
            row.setClientName(name);
            row.setLastMsgTime(QDateTime::currentDateTime());
            row.setSource(0);
            // Marks a chat in which nothing has been sent yet; sendChatMsg lifts the mark.
            row.setTemporary(true);
            row.setLastMsgId(0);
            row.setHeadColor(GuiCommon::headColor(name));
            list->appendChat(row);
        }
    }
    OpenChatItem item;
    item.clientId = id;
    item.source = source;
    m_openList->appendOpenChat(item);
    return true;
}

// Asks for the page before the oldest message that has an id. The flag should be nonzero: 0 is
// what switchChat passes for a first page, and slotChatMsgFinished appends such a page instead of
// prepending it.
bool ChatsContentImpl::loadHistoryChatsMsg(qint64 id, int source, int flag) {
    ChatsListModel* list = listModel();
    ChatsContentModel* content = list == nullptr ? nullptr : list->contentModelById(id, source);
    ImChatImpl* chat = adapter();
    if (content == nullptr || chat == nullptr) return true;
    const qint64 before = content->firstMsgId();
    // Ids in use are positive, so nothing can precede id 1. A result of 0 means no row has an id
    // yet, and the request then goes out with 0, as for a first page.
    if (before == 1) return true;
    setLoading(true);
    if (!chat->loadChatMsgs(flag, static_cast<qulonglong>(id), toSource(source), static_cast<qulonglong>(before),
                            kPageSize)) {
        setLoading(false);
        qCWarning(lcHome) << "imChatImpl->chatMsg error";
    }
    return true;
}

// Takes both first pages (flag 0) and history. The pending key is released before the chat is
// looked up, so a chat that has left the list is not blocked if it returns.
void ChatsContentImpl::slotChatMsgFinished(int nFlag, bool bResult, qulonglong nDestId, Im::ImMsgSource msgSource,
                                           QVariant chatMsgDetailVar) {
    Q_UNUSED(bResult)
    if (nFlag == 0) m_firstPagePending.remove(qMakePair(static_cast<quint64>(nDestId), static_cast<int>(msgSource)));
    const auto details = chatMsgDetailVar.value<QVector<ImChatMsgDetail>>();
    ChatsListModel* list = listModel();
    ChatsListModelData* row = list == nullptr ? nullptr : list->findListModelDataById(nDestId, msgSource);
    ChatsContentModel* content = row == nullptr ? nullptr : row->contentModel();
    if (content != nullptr) {
        const quint64 self = loginUserId();
        auto toMsg = [self](const ImChatMsgDetail& d) {
            ChatsContentModelData m;
            m.setClientId(d.destUserId());
            m.setContent(d.msgContent());
            m.setMsgId(static_cast<qlonglong>(d.msgId()));
            m.setMsgTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(d.msgTime())).toLocalTime());
            // An id of 0 means the service never confirmed the message, so it is shown as failed
            // and can be resent.
            m.setMsgState(d.msgId() == 0 ? 2 : 0);
            m.setChatsType(d.srcUserId() == self ? 0 : 1);
            // The stored GUID comes along, so that a resend deletes this copy.
            m.setMsgGuid(d.localMsgUuid());
            return m;
        };
        // Details come newest first, and both loops leave the oldest on top. A first page 9, 8, 7
        // is appended from its end as 7, 8, 9; history 6, 5, 4 is then prepended one by one,
        // giving 4 to 9.
        if (nFlag != 0) {
            for (const ImChatMsgDetail& d : details) content->prependMsg(toMsg(d));
        } else {
            for (int i = details.size() - 1; i >= 0; --i) content->appendMsg(toMsg(details.at(i)));
        }
        const qint64 id = static_cast<qint64>(row->clientId());
        // The row's loaded flag, not nFlag, decides the signal: the first arrival marks the row
        // loaded and asks the view to go to the end, later ones report that history has come.
        if (row->loaded()) {
            emit loadHistoryMsgEnd(id, row->source());
        } else {
            row->setLoaded(true);
            emit chatsContentViewAtEnd(id, row->source());
        }
    }
    // Outside the branch above, so the busy state also ends when the chat no longer exists.
    setLoading(false);
}

// Resets the chats directly instead of calling closeChat, which would remove entries from the list
// being walked. Unlike closeChat, it leaves the window itself alone.
bool ChatsContentImpl::closeAllChat() {
    ChatsListModel* list = listModel();
    if (list == nullptr) return true;
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    for (const OpenChatItem* item : m_openList->openChats()) {
        if (contacts != nullptr) contacts->setContactInChat(static_cast<quint64>(item->clientId), false);
        if (ChatsListModelData* row = list->findListModelDataById(item->clientId, item->source)) {
            if (row->contentModel() != nullptr) row->contentModel()->clear();
            row->setActive(false);
            row->setLoaded(false);
        }
    }
    // Comes last because the loop works through pointers to the list's items.
    m_openList->clear();
    return true;
}

bool ChatsContentImpl::itemToTop(qint64 id, int source) {
    const int index = m_openList->indexOfOpenChat(id, source);
    if (index < 0) return false;
    m_openList->moveOpenChat(index, 0);
    return true;
}

// A friend is shown at once by id. Anyone else is looked up first, and slotUserInfo opens the
// window when the answer arrives.
bool ChatsContentImpl::openContactsDetail(qint64 id, bool isFriend) {
    if (isFriend) {
        if (VlContactsDetailWinMgr* win = VlContactsDetailWinMgr::getInstance()) {
            win->setContactById(static_cast<qulonglong>(id), false);
            win->show();
        }
        return true;
    }
    ImChatImpl* chat = adapter();
    if (chat == nullptr) return true;
    setLoading(true);
    if (!chat->queryUserInfo(static_cast<qulonglong>(id), true)) setLoading(false);
    return true;
}

void ChatsContentImpl::slotUserInfo(bool bResult, QVariant userInfoVar) {
    if (bResult) {
        ImContactsModelData data = userInfoVar.value<ImContactsModelData>();
        if (VlContactsDetailWinMgr* win = VlContactsDetailWinMgr::getInstance()) {
            // Set before the data is handed over, so that the window receives it already marked.
            data.setInChats(true);
            win->setContactData(data, false);
            win->show();
        }
    }
    // Reached on failure too, so a lookup without a result still ends the busy state.
    setLoading(false);
}
