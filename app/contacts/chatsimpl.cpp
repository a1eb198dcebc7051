/*
 * Turns what the IM chat adapter reports into rows of the chat list, and the page's commands into
 * calls on the adapter, the window manager and the contacts. Rows are found by chat id and message
 * source together. The slots change rows directly, without the list model noticing, so those that
 * touch unread counts finish by having the list recount its total. List and adapter are looked up
 * afresh on each use and may be null, which the methods check before they go on.
 */
#include "contacts/chatsimpl.h"

#include <QDateTime>

#include "contacts/chatscontentimpl.h"
#include "contacts/chatscontentmodel.h"
#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/imchatimpl.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "database/imchatmsgdetail.h"
#include "database/imnewchatmsg.h"
#include "im/imtbldevice.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"

namespace {

ChatsListModel* listModel() { return ChatsDataMgr::currentListModel(); }

ImChatImpl* adapter() { return ChatsDataMgr::currentChat(); }

// The result is in UTC; 0 gives 1970-01-01 00:00, which is a valid time and not an empty one.
QDateTime timeOf(quint64 secs) { return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(secs), Qt::UTC); }

// The open chat is read at once (and told so); another keeps the server's count.
void followReadState(ChatsListModelData* row, quint64 unread) {
    if (row->active()) {
        // Without an adapter nothing is reported, but the row's count is still cleared.
        if (ImChatImpl* chat = adapter())
            chat->setChatRead(row->clientId(), static_cast<Im::ImMsgSource>(row->source()));
        row->setUnReadCount(0);
    } else {
        row->setUnReadCount(static_cast<int>(unread));
    }
}

}  // namespace

// The adapter's signals are connected only here, so the adapter must already exist when the
// controller is made.
ChatsImpl::ChatsImpl(QObject* parent) : QObject(parent) {
    if (ImChatImpl* chat = adapter()) {
        connect(chat, &ImChatImpl::sigNewChatMsg, this, &ChatsImpl::slotNewChatMsg);
        connect(chat, &ImChatImpl::sigUnreadChatMsg, this, &ChatsImpl::slotUnreadChatMsg);
        connect(chat, &ImChatImpl::sigChatUser, this, &ChatsImpl::slotChatuser);
        connect(chat, &ImChatImpl::sigAddContactsFinished, this, &ChatsImpl::slotAddContactsFinished);
    }
    // The account is signed in (and the chats loaded) before the IM service
    // is: the unread summary asked for then cannot be sent, so it is asked
    // for again once the IM sign-in succeeds.
    connect(ImTblDevice::getInstance(), &ImTblDevice::loginImSucess, this, [](bool ok) {
        // A sign-in reported after clearChats is ignored, as there is no list to update by then.
        // Passing this as context ends the connection together with the controller.
        if (!ok || !ChatsDataMgr::isLoaded()) return;
        if (ImChatImpl* chat = adapter()) chat->getUnreadMsg();
    });
}

ChatsImpl::~ChatsImpl() = default;

void ChatsImpl::setLoading(bool v) {
    m_loading = v;
    emit loadingChanged(v);
}

// Content and time come from the message; identity, unread count and last message id come from the
// conversation. The colour is derived from the same name that is shown. Values not set here, such
// as active and loaded, keep what the row already had.
void ChatsImpl::fillRow(ChatsListModelData& row, const ImNewChatMsg& chat, const ImChatMsgDetail& msg) {
    row.setClientId(chat.destId());
    row.setClientName(chat.displayName());
    row.setLastMsgContent(msg.msgContent());
    row.setLastMsgTime(timeOf(msg.msgTime()));
    row.setSource(chat.msgSource());
    row.setHeadColor(GuiCommon::headColor(chat.displayName()));
    row.setUnReadCount(static_cast<int>(chat.newMsgCount()));
    row.setLastMsgId(chat.lastMsgId());
    row.setTemporary(false);
}

bool ChatsImpl::loadChats() {
    ChatsListModel* list = listModel();
    ImChatImpl* chat = adapter();
    // Having nowhere to put the chats is not treated as a failure.
    if (list == nullptr || chat == nullptr) return true;
    QVector<ImNewChatMsg> chats;
    QVector<ImChatMsgDetail> msgs;
    if (chat->readNewChatMsgs(chats, msgs)) {
        // chats[i] and msgs[i] belong together, so a group chat is skipped in both at once and the
        // loop ends with the shorter list. Rows are appended without a lookup, so the list must be
        // empty on entry.
        for (int i = 0; i < chats.size() && i < msgs.size(); ++i) {
            if (chats[i].msgSource() == Im::ImMsgSourceGroup) continue;
            ChatsListModelData row;
            fillRow(row, chats[i], msgs[i]);
            list->appendChat(row);
        }
    }
    // Asked for even when the stored chats could not be read; the answer arrives in
    // slotUnreadChatMsg, which adds rows that are still absent.
    chat->getUnreadMsg();
    return true;
}

void ChatsImpl::slotUnreadChatMsg(QVariant newChatMsgVar, QVariant chatMsgDetailVar) {
    ChatsListModel* list = listModel();
    if (list == nullptr) return;
    // If the variant holds another type, value() returns an empty vector and the loop does
    // nothing.
    const auto chats = newChatMsgVar.value<QVector<ImNewChatMsg>>();
    const auto msgs = chatMsgDetailVar.value<QVector<ImChatMsgDetail>>();
    for (int i = 0; i < chats.size() && i < msgs.size(); ++i) {
        const ImNewChatMsg& c = chats[i];
        if (c.msgSource() == Im::ImMsgSourceGroup) continue;
        ChatsListModelData* row = list->findListModelDataById(c.destId(), c.msgSource());
        if (row == nullptr) {
            ChatsListModelData fresh;
            fillRow(fresh, c, msgs[i]);
            list->appendChat(fresh);
            continue;
        }
        row->setLastMsgId(msgs[i].msgId());
        row->setLastMsgContent(msgs[i].msgContent());
        row->setLastMsgTime(timeOf(msgs[i].msgTime()));
        followReadState(row, c.newMsgCount());
    }
    // The row setters above leave the list's total alone: with a total of 5, a row going from 2 to
    // 4 needs this recount to give 7.
    list->refreshAllUnReadCount();
}

// Takes one of three paths: an unknown chat gets a new row, a loaded chat gets the message in its
// content model, and a chat not yet loaded only gets its summary updated. All three then recount
// the unread total and move the chat to the top.
void ChatsImpl::slotNewChatMsg(QVariant newChatMsgVar, QVariant chatMsgDetailVar) {
    ChatsListModel* list = listModel();
    if (list == nullptr) return;
    const ImNewChatMsg c = newChatMsgVar.value<ImNewChatMsg>();
    const ImChatMsgDetail msg = chatMsgDetailVar.value<ImChatMsgDetail>();
    if (c.msgSource() == Im::ImMsgSourceGroup) return;
    ChatsListModelData* row = list->findListModelDataById(c.destId(), c.msgSource());
    if (row == nullptr) {
        ChatsListModelData fresh;
        fillRow(fresh, c, msg);
        list->appendChat(fresh);
    } else if (row->loaded()) {
        if (ChatsContentModel* content = row->contentModel()) {
            ChatsContentModelData shown;
            shown.setContent(msg.msgContent());
            shown.setMsgId(static_cast<qlonglong>(msg.msgId()));
            shown.setMsgTime(timeOf(msg.msgTime()));
            shown.setMsgState(0);
            shown.setChatsType(1);
            // Appending also makes this the row's last message, so content and time are not set on
            // the row here.
            content->appendMsg(shown);
            followReadState(row, c.newMsgCount());
            emit chatsMsgRecived(row->clientId(), row->source());
        }
    } else {
        row->setLastMsgContent(msg.msgContent());
        row->setLastMsgTime(timeOf(msg.msgTime()));
        row->setUnReadCount(static_cast<int>(c.newMsgCount()));
        row->setLastMsgId(c.lastMsgId());
    }
    list->refreshAllUnReadCount();
    // A fresh row was appended at the end, so it too needs the move. The lookup runs again by id
    // and source because no index was kept.
    itemToTop(c.destId(), c.msgSource());
    if (ChatsDataMgr* mgr = ChatsDataMgr::getInstance())
        mgr->chatsContentImpl()->itemToTop(static_cast<qint64>(c.destId()), c.msgSource());
}

// The lists run in parallel by index. Names and states may be shorter than the ids; a user beyond
// their end keeps the old name or state. Only rows with the user source are matched.
void ChatsImpl::slotChatuser(QVector<quint64> vecDestId, QVector<QString> vecName,
                             QVector<Im::ImUserStateType> vecState) {
    ChatsListModel* list = listModel();
    if (list == nullptr) return;
    for (int i = 0; i < vecDestId.size(); ++i) {
        ChatsListModelData* row = list->findListModelDataById(vecDestId[i], Im::ImMsgSourceUser);
        if (row == nullptr) continue;
        // The same name has the same colour in every list and window.
        if (i < vecName.size()) {
            row->setClientName(vecName[i]);
            row->setHeadColor(GuiCommon::headColor(vecName[i]));
        }
        if (i < vecState.size()) row->setUserState(vecState[i]);
    }
}

bool ChatsImpl::startChats(qulonglong id, int source) {
    if (ChatsContentWinMgr* win = ChatsContentWinMgr::getInstance()) {
        // The chat is set before the window is shown, so the document loaded on a first show
        // already finds it.
        win->setCurrentChatInfo(static_cast<qint64>(id), source, 0);
        win->show();
    }
    return true;
}

bool ChatsImpl::startMeeting(qulonglong id) {
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    if (contacts != nullptr && contacts->contactsImpl() != nullptr) contacts->contactsImpl()->startMeeting(id);
    return true;
}

bool ChatsImpl::deleteChats(qulonglong id, int source) {
    ChatsListModel* list = listModel();
    ImChatImpl* chat = adapter();
    if (list == nullptr || chat == nullptr) return false;
    const int index = list->indexOfChat(id, source);
    if (index < 0) return false;
    // The adapter deletes first, and the row goes only if that succeeded, so a failed deletion
    // leaves the chat in the list.
    if (!chat->deleteChat(id, static_cast<Im::ImMsgSource>(source))) return false;
    list->removeChat(index);
    return true;
}

bool ChatsImpl::addToContracts(qulonglong id) {
    ImChatImpl* chat = adapter();
    if (chat == nullptr) return true;
    // Noted before the request goes out, so that even an answer given during the call is
    // recognised. The set holds an id once, so two requests for the same user report only the
    // first answer.
    m_pendingAddIds.insert(id);
    chat->addContacts(id);
    return true;
}

// The adapter's signal is not tied to a requester. Removing the id from the pending set tells
// whether this controller asked, and answers to others are dropped.
void ChatsImpl::slotAddContactsFinished(bool bResult, qulonglong nUserId, QString strName, QString strErrorMsg) {
    Q_UNUSED(strName)
    if (!m_pendingAddIds.remove(nUserId)) return;
    QString text = strErrorMsg;
    // On success the incoming text is replaced by the translated one, or by the built-in text
    // without a language manager. On failure strErrorMsg passes through unchanged.
    if (bResult) {
        CVLLanguageManager* lan = CVLLanguageManager::getInstance();
        const QString fallback = QStringLiteral("添加成功");
        text = lan == nullptr ? fallback : lan->text(QStringLiteral("VL00963"), fallback);
    }
    // Carries the success text as well, despite the signal's name.
    emit sigErrorMsg(text);
}

bool ChatsImpl::itemToTop(qulonglong id, int source) {
    ChatsListModel* list = listModel();
    if (list == nullptr) return false;
    const int index = list->indexOfChat(id, source);
    if (index < 0) return false;
    // Already on top: returning here spares the views a pointless removal and insertion.
    if (index == 0) return true;
    return list->moveModelInfo(index, 0);
}
