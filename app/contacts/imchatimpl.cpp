/*
 * Carries chat operations between their callers, the service client and the local database. A send
 * is stored first and then requested; a history page is answered from the database when the stored
 * rows have no gap, and otherwise fetched, stored and reported. Requests that need a later answer
 * are filed by package id, and the result slot takes the entry out before acting on it, so an
 * answer is handled once. Timeouts go through the same slots with empty replies. New chats start
 * with the peer number as their name, which a contact or a friend-info reply replaces.
 */
#include "contacts/imchatimpl.h"

#include <QHash>
#include <QTimer>

#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "database/imdatabase.h"
#include "im/imsenddata.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/loginusermgr.h"

namespace {

// Returns 0 when no one is logged in. The value serves both as a guard before a request and as the
// owner compared when the reply comes, so a change of login between the two is noticed.
quint64 ownId() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    if (mgr == nullptr || !mgr->isLogin() || mgr->loginUser() == nullptr) return 0;
    return mgr->loginUser()->userId();
}

bool validSource(int source) { return source == Im::ImMsgSourceUser || source == Im::ImMsgSourceGroup; }

// Finds the chat a message belongs to. With me = 5, a message from 5 to 9 and one from 9 to 5 both
// give 9, so both directions land in the same chat; a group message gives the group id whoever
// sent it.
quint64 peerOf(const Im::User::IMMsgData& m, quint64 me) {
    if (m.msg_source() == Im::ImMsgSourceGroup) return m.group_id();
    return m.src_user_id() == me ? m.dest_user_id() : m.src_user_id();
}

// The source is passed in and not read from the message, so a history page is filed under the chat
// that was asked for. localMsgUuid stays unset; sendChatMsg sets it on its own copies.
ImChatMsgDetail recordOf(const Im::User::IMMsgData& m, int source) {
    ImChatMsgDetail r;
    r.setSrcUserId(m.src_user_id());
    r.setMsgId(m.msg_id());
    r.setMsgTime(m.msg_time());
    r.setMsgType(m.msg_type());
    r.setMsgContent(QString::fromUtf8(m.msg_content().data(), static_cast<int>(m.msg_content().size())));
    r.setMsgSource(source);
    r.setSrcUserDeviceType(m.src_user_device_type());
    r.setMeetingId(m.meeting_id());
    r.setGroupId(m.group_id());
    r.setDestUserId(m.dest_user_id());
    return r;
}

ImNewChatMsg newChat(quint64 peer, int source) {
    ImNewChatMsg c;
    c.setDestId(peer);
    c.setDisplayName(QString::number(peer));
    c.setMsgSource(source);
    return c;
}

QString text(const char* key, const QString& fallback) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    return lan == nullptr ? fallback : lan->text(QString::fromLatin1(key), fallback);
}

QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// A pending request, with the login that made it.
template <typename T>
struct Pending {
    // Keep value before owner: entries are inserted as {value, owner}, which fills the fields in
    // declaration order.
    T value;
    quint64 owner = 0;
};

}  // namespace

class ImChatImplPrivate {
public:
    QHash<quint32, Pending<ImChatMsgDetail>> pendingSends;
    // Filled together with pendingLoadChats under the same package id: the flag goes back to the
    // caller in sigChatMsgFinished, the chat says which history was asked for.
    QHash<quint32, int> pendingLoadFlags;
    QHash<quint32, Pending<ImNewChatMsg>> pendingLoadChats;
    QHash<quint32, Pending<quint64>> pendingAdds;
    QHash<quint32, Pending<quint64>> pendingInfos;
    QTimer userTimer;
    QList<QMetaObject::Connection> connections;
};

void ImChatImpl::registerMetaTypes() {
    ImChatMsgDetail::registerMetaTypes();
    ImNewChatMsg::registerMetaTypes();
    qRegisterMetaType<ImContactsModelData>("ImContactsModelData");
    qRegisterMetaType<QVector<quint64>>("QVector<quint64>");
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    qRegisterMetaType<Im::ImUserStateType>("Im::ImUserStateType");
    qRegisterMetaType<QVector<Im::ImUserStateType>>("QVector<Im::ImUserStateType>");
    qRegisterMetaType<Im::ImMsgSource>("Im::ImMsgSource");
}

ImChatImpl::ImChatImpl(QObject* parent) : QObject(parent), d(new ImChatImplPrivate) {
    registerMetaTypes();
    ImBizService* biz = ImBizService::getInstance();
    d->connections << connect(biz, &ImBizService::sgl_sendChatMsg, this, &ImChatImpl::slotSendChatMsgResult)
                   << connect(biz, &ImBizService::sgl_getUnreadMsg, this, &ImChatImpl::slotGetUnreadMsgResult)
                   << connect(biz, &ImBizService::sgl_reciveChatMsg, this, &ImChatImpl::slotRecvChatMsgResult)
                   << connect(biz, &ImBizService::sgl_getChatMsg, this, &ImChatImpl::slotGetChatMsgResult)
                   << connect(biz, &ImBizService::sgl_queryFriendInfo, this, &ImChatImpl::slotQueryFriendInfoResult)
                   << connect(biz, &ImBizService::sgl_friendImport, this, &ImChatImpl::slotAddContactsResult)
                   << connect(&d->userTimer, &QTimer::timeout, this, &ImChatImpl::slotUserTimerTimeout)
                   << connect(biz, &ImBizService::sgl_requestTimeout, this, &ImChatImpl::slotRequestTimeout);
}

ImChatImpl::~ImChatImpl() {
    // Members are destroyed before the QObject base drops its connections, so they are cut here
    // while d still exists.
    for (const QMetaObject::Connection& c : qAsConst(d->connections)) disconnect(c);
}

bool ImChatImpl::getUnreadMsg() {
    if (ownId() == 0) return false;
    return ImBizService::getInstance()->getUnreadMsg();
}

// With the entries gone, a late send, history or add reply finds no match and is dropped. The two
// load maps must be cleared together, as they describe the same requests.
void ImChatImpl::stopUserTimer() {
    d->userTimer.stop();
    d->pendingSends.clear();
    d->pendingLoadFlags.clear();
    d->pendingLoadChats.clear();
    d->pendingAdds.clear();
    d->pendingInfos.clear();
}

bool ImChatImpl::readNewChatMsgs(QVector<ImNewChatMsg>& chats, QVector<ImChatMsgDetail>& lastMsgs) {
    chats.clear();
    lastMsgs.clear();
    ImDatabase* db = ImDatabase::getInstance();
    if (db == nullptr) return false;
    return db->queryNewChatMsgDetails(chats, lastMsgs);
}

bool ImChatImpl::deleteChat(qulonglong peerId, Im::ImMsgSource source) {
    ImDatabase* db = ImDatabase::getInstance();
    if (db == nullptr) return false;
    ImNewChatMsg stored;
    // The unread count has to be read while the row still exists: a chat with unread messages is
    // marked read at the service before its local row goes. With a count of 0 no request is made.
    if (db->queryNewChatMsg(peerId, source, stored) && stored.newMsgCount() != 0)
        ImBizService::getInstance()->setUnreadMsg2read(source, peerId);
    return db->deleteNewChatMsg(peerId, source);
}

void ImChatImpl::resolveChatName(ImNewChatMsg& chat) {
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    if (contacts == nullptr) return;
    ImContactsModelData row;
    if (contacts->allContactsModel()->findContact(chat.destId(), row)) {
        chat.setDisplayName(row.remarkName());
        return;
    }
    // The answer comes later, in slotQueryFriendInfoResult, which writes the name to the stored
    // chat; until then chat keeps the name it came with. The id is looked up as a user, so callers
    // skip group chats.
    requestUserInfos({chat.destId()});
}

bool ImChatImpl::sendChatMsg(qulonglong peerId, Im::ImMsgSource source, const QString& localMsgUuid, qulonglong msgTime,
                             const QString& content) {
    const quint64 me = ownId();
    if (me == 0) return false;
    ImSendMsgData data;
    data.msgType = 0;
    data.msgContent = content.toUtf8();
    data.srcUserId = me;
    // One of the two ids is set and the other is 0: group 7 gives destUserId 0 and groupId 7, user
    // 7 the reverse.
    data.destUserId = source == Im::ImMsgSourceGroup ? 0 : peerId;
    data.groupId = source == Im::ImMsgSourceGroup ? peerId : 0;
    data.srcUserDeviceType = ConfigMgr::isMac() ? 4 : Im::kImDeviceType;
    data.msgSource = source;

    ImChatMsgDetail copy;
    copy.setSrcUserId(me);
    copy.setMsgTime(msgTime);
    copy.setMsgType(1);
    copy.setMsgContent(content);
    copy.setMsgSource(source);
    copy.setSrcUserDeviceType(data.srcUserDeviceType);
    copy.setDestUserId(data.destUserId);
    copy.setGroupId(data.groupId);
    copy.setLocalMsgUuid(localMsgUuid);

    if (ImDatabase* db = ImDatabase::getInstance()) {
        ImNewChatMsg chat;
        if (!db->queryNewChatMsg(peerId, source, chat)) {
            chat = newChat(peerId, source);
            if (source == Im::ImMsgSourceUser) resolveChatName(chat);
        }
        // Last id 0 together with the local uuid marks a last message the service has not numbered
        // yet. slotSendChatMsgResult looks for this pair, and slotGetUnreadMsgResult uses it to
        // keep a newer local message as the last one. Both rows are saved before the request, so a
        // failed send does not lose the text.
        chat.setLastMsgId(0);
        chat.setLocalMsgUuid(localMsgUuid);
        db->saveNewChatMsg(chat);
        db->saveChatMsg(copy);
    }
    const quint32 pkg = ImBizService::getInstance()->sendChatMsg(&data);
    // Package id 0 means no request is pending: the caller learns it from false, and no
    // sigSendSuccess follows.
    if (pkg == 0) return false;
    d->pendingSends.insert(pkg, {copy, me});
    return true;
}

void ImChatImpl::slotSendChatMsgResult(uint32_t pkgId, bool bResult, Im::User::IMMsgData& rsp) {
    const auto it = d->pendingSends.find(pkgId);
    if (it == d->pendingSends.end()) return;
    const Pending<ImChatMsgDetail> pending = it.value();
    d->pendingSends.erase(it);
    if (pending.owner != ownId()) return;  // an earlier login's message
    ImChatMsgDetail copy = pending.value;
    ImDatabase* db = ImDatabase::getInstance();
    if (bResult && db != nullptr) {
        const quint64 peer = copy.msgSource() == Im::ImMsgSourceGroup ? copy.groupId() : copy.destUserId();
        copy.setMsgId(rsp.msg_id());
        copy.setMsgTime(rsp.msg_time());
        db->updateChatMsgId(copy);
        ImNewChatMsg chat;
        // The chat row is changed only if this message is still its last. If A and B are sent in
        // turn, the answer for A finds B's uuid and leaves the row alone; a message received
        // meanwhile has already set a last id other than 0.
        if (db->queryNewChatMsg(peer, copy.msgSource(), chat) && chat.lastMsgId() == 0 &&
            chat.localMsgUuid() == copy.localMsgUuid()) {
            chat.setLastMsgId(copy.msgId());
            db->saveNewChatMsg(chat);
        }
    }
    emit sigSendSuccess(bResult, QVariant::fromValue(copy));
}

// The stored count is set to 0 first and the return value comes from the service request alone, so
// false does not mean that the local chat is still unread.
bool ImChatImpl::setChatRead(qulonglong peerId, Im::ImMsgSource source) {
    if (ImDatabase* db = ImDatabase::getInstance()) {
        ImNewChatMsg chat;
        if (!db->queryNewChatMsg(peerId, source, chat)) {
            chat = newChat(peerId, source);
            if (source == Im::ImMsgSourceUser) resolveChatName(chat);
        }
        chat.setNewMsgCount(0);
        db->saveNewChatMsg(chat);
    }
    return ImBizService::getInstance()->setUnreadMsg2read(source, peerId);
}

// False means that nothing is pending and no sigChatMsgFinished will follow for this call. A page
// answered from the database is signalled before the call returns, so receivers must be ready for
// it by then.
bool ImChatImpl::loadChatMsgs(int flag, qulonglong peerId, Im::ImMsgSource source, qulonglong beforeMsgId, int count) {
    // Nothing is older than id 1. It needs its own answer because the bound computed below would
    // become 0, the value that stands for no bound.
    if (beforeMsgId == 1) {
        emit sigChatMsgFinished(flag, true, peerId, source, QVariant::fromValue(QVector<ImChatMsgDetail>()));
        return true;
    }
    const quint64 me = ownId();
    ImDatabase* db = ImDatabase::getInstance();
    if (count < 1 || count > kPageSize || me == 0 || db == nullptr) return false;
    const quint64 upper = beforeMsgId != 0 ? beforeMsgId - 1 : 0;
    QVector<ImChatMsgDetail> list;
    db->queryChatMsgs(peerId, source, upper, count, list);
    if (!list.isEmpty()) {
        const quint64 final = db->finalMsgId(peerId, source);
        bool reaching = false;
        int local = 0;
        quint64 first = 0;
        quint64 last = 0;
        bool seen = false;
        for (const ImChatMsgDetail& m : qAsConst(list)) {
            // Messages without a service id take no place in the id sequence. Own ones are counted
            // so that the gap check can leave them out.
            if (m.msgId() == 0) {
                if (m.srcUserId() == me) ++local;
                continue;
            }
            if (final != 0 && m.msgId() == final) reaching = true;
            if (!seen) first = m.msgId();
            last = m.msgId();
            seen = true;
        }
        const int n = list.size();
        // The stored page is used only if its ids are consecutive. Twenty rows with ids 40 to 21
        // give span 19 = 20 - 0 - 1; with two unsent rows and ids 40 to 23 it is 17 = 20 - 2 - 1.
        // Ids 40 to 20 in twenty rows give 20, so one is missing and the service is asked. With
        // own unsent rows alone both sides are -1. A page shorter than count must also contain the
        // final id, the known start of the history.
        const qint64 span = seen ? static_cast<qint64>(first - last) : -1;
        if (span == n - local - 1 && (n == count || reaching)) {
            emit sigChatMsgFinished(flag, true, peerId, source, QVariant::fromValue(list));
            return true;
        }
    }
    // A full page is requested whatever count says, because slotGetChatMsgResult takes a reply
    // shorter than kPageSize as the start of the history.
    const quint32 pkg = ImBizService::getInstance()->getChatMsg(source, peerId, upper, kPageSize);
    if (pkg == 0) return false;
    d->pendingLoadFlags.insert(pkg, flag);
    d->pendingLoadChats.insert(pkg, {newChat(peerId, source), me});
    return true;
}

void ImChatImpl::slotGetChatMsgResult(uint32_t pkgId, bool bResult, Im::User::IMMsgDataList& rsp) {
    const int flag = d->pendingLoadFlags.contains(pkgId) ? d->pendingLoadFlags.take(pkgId) : -1;
    const auto it = d->pendingLoadChats.find(pkgId);
    if (it == d->pendingLoadChats.end()) return;
    const Pending<ImNewChatMsg> pending = it.value();
    d->pendingLoadChats.erase(it);
    const quint64 peer = pending.value.destId();
    const auto source = static_cast<Im::ImMsgSource>(pending.value.msgSource());
    const quint64 me = ownId();
    ImDatabase* db = ImDatabase::getInstance();
    if (!bResult || me == 0 || db == nullptr || pending.owner != me) {
        emit sigChatMsgFinished(flag, false, peer, source, QVariant());
        return;
    }
    QVector<ImChatMsgDetail> list;
    list.reserve(rsp.msg_data_size());
    for (const Im::User::IMMsgData& m : rsp.msg_data()) list << recordOf(m, source);
    db->saveChatMsgs(list);
    // A reply of 7 messages to a request for 20 means that nothing older exists, so the smallest
    // stored id is recorded as the final one. loadChatMsgs then accepts a short page that contains
    // it and does not ask again. This is done only while no final id is known.
    if (db->finalMsgId(peer, source) == 0 && rsp.msg_data_size() < kPageSize) {
        const quint64 min = db->minMsgId(peer, source);
        if (min != 0) db->saveFinalMsgId(peer, source, min);
    }
    emit sigChatMsgFinished(flag, true, peer, source, QVariant::fromValue(list));
}

void ImChatImpl::slotRecvChatMsgResult(bool bResult, Im::User::IMMsgData& rsp, uint16_t nCommandId) {
    Q_UNUSED(nCommandId)
    const quint64 me = ownId();
    ImDatabase* db = ImDatabase::getInstance();
    if (!bResult || db == nullptr || me == 0 || !validSource(rsp.msg_source()) || rsp.msg_type() != 0) return;
    ImChatMsgDetail msg = recordOf(rsp, rsp.msg_source());
    msg.setMeetingId(0);
    db->saveChatMsg(msg);
    const quint64 peer = peerOf(rsp, me);
    ImNewChatMsg chat;
    if (!db->queryNewChatMsg(peer, rsp.msg_source(), chat)) {
        chat = newChat(peer, rsp.msg_source());
        if (rsp.msg_source() == Im::ImMsgSourceUser) resolveChatName(chat);
    }
    // A push adds one to the stored count, while slotGetUnreadMsgResult replaces it with the
    // number the service reports.
    chat.setNewMsgCount(chat.newMsgCount() + 1);
    chat.setLastMsgId(msg.msgId());
    db->saveNewChatMsg(chat);
    emit sigNewChatMsg(QVariant::fromValue(chat), QVariant::fromValue(msg));
}

void ImChatImpl::slotGetUnreadMsgResult(bool bResult, Im::User::MsgGetUnreadRsp& rsp) {
    const quint64 me = ownId();
    ImDatabase* db = ImDatabase::getInstance();
    if (!bResult || db == nullptr || me == 0 || rsp.unread_data_size() == 0) return;
    QVector<ImNewChatMsg> chats;
    QVector<ImChatMsgDetail> msgs;
    QList<quint64> names;
    for (const Im::User::IMUnreadData& entry : rsp.unread_data()) {
        const Im::User::IMMsgData& last = entry.last_msg();
        if (!validSource(last.msg_source()) || last.msg_type() != 0) continue;
        const quint64 peer = peerOf(last, me);
        if (last.msg_source() == Im::ImMsgSourceUser) names << peer;
        ImNewChatMsg chat;
        if (!db->queryNewChatMsg(peer, last.msg_source(), chat)) chat = newChat(peer, last.msg_source());
        bool keepLocal = false;
        // The chat's last message is a local one without an id yet. If its time is later than that
        // of the service's last message it stays the last one; otherwise the service's id takes
        // over.
        if (chat.lastMsgId() == 0 && !chat.localMsgUuid().isEmpty()) {
            ImChatMsgDetail own;
            keepLocal =
                db->queryChatMsgByGuid(last.msg_source(), chat.localMsgUuid(), own) && own.msgTime() > last.msg_time();
        }
        chat.setNewMsgCount(entry.new_msg_count());
        if (!keepLocal) chat.setLastMsgId(last.msg_id());
        chats << chat;
        msgs << recordOf(last, last.msg_source());
    }
    db->saveChatMsgs(msgs);
    db->saveNewChatMsgs(chats);
    // The chats are saved first, since the reply updates the names of stored chats. One request
    // covers the one-to-one peers; groups are not in the list.
    requestUserInfos(names);
    emit sigUnreadChatMsg(QVariant::fromValue(chats), QVariant::fromValue(msgs));
}

bool ImChatImpl::removeLocalMsg(Im::ImMsgSource source, const QString& localMsgUuid) {
    ImDatabase* db = ImDatabase::getInstance();
    return db != nullptr && db->deleteChatMsg(source, localMsgUuid);
}

bool ImChatImpl::addContacts(qulonglong userId) {
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    if (contacts == nullptr) return false;
    ImContactsModelData row;
    // An existing contact counts as success and is signalled before the call returns. For others
    // the import goes by e-mail, so a user the local store does not know makes the call return
    // false without a signal.
    if (contacts->allContactsModel()->findContact(userId, row)) {
        emit sigAddContactsFinished(true, userId, row.remarkName(), QString());
        return true;
    }
    ImDatabase* db = ImDatabase::getInstance();
    if (db == nullptr) return false;
    QString email;
    QString name;
    if (!db->queryUser(userId, email, name)) return false;
    Im::FriendImportInfo info;
    info.email = email;
    info.displayName = name;
    const quint32 pkg = ImBizService::getInstance()->friendImport({info}, true, true);
    if (pkg == 0) return false;
    d->pendingAdds.insert(pkg, {userId, ownId()});
    return true;
}

void ImChatImpl::slotAddContactsResult(uint32_t pkgId, Im::ImResponseStatus status, Im::User::FriendImportRsp& rsp,
                                       bool last) {
    Q_UNUSED(last)
    const auto it = d->pendingAdds.find(pkgId);
    if (it == d->pendingAdds.end()) return;
    const Pending<quint64> pending = it.value();
    d->pendingAdds.erase(it);
    if (pending.owner != ownId()) return;  // an earlier login's request
    const quint64 userId = pending.value;
    bool ok = false;
    QString error;
    const QString failed = text("VL10341", QStringLiteral("添加联系人失败，请检查网络后重试"));
    // This must come before the switch: the reply passed in for a timeout is empty, and its unset
    // result would normally read as 0, the case that sets no error text.
    if (status == Im::ImResponseTimeout) {
        error = failed;
    } else {
        switch (rsp.result()) {
            case 0:
                ok = rsp.success_count() != 0;
                break;
            case 1:
                error = failed;
                break;
            case 512:
                error = text("VL10407", QStringLiteral("联系人已到达上限，请删除一些现在联系人后重试."));
                break;
            default:
                error = text("VL10316", QStringLiteral("未知错误"));
                break;
        }
    }
    QString email;
    QString name;
    if (ImDatabase* db = ImDatabase::getInstance()) db->queryUser(userId, email, name);
    emit sigAddContactsFinished(ok, userId, name, error);
}

bool ImChatImpl::queryUserInfo(qulonglong userId, bool notify) {
    const quint32 pkg = ImBizService::getInstance()->queryFriendInfo({userId});
    // Without notify no entry is kept: a successful reply still refreshes the stored names and
    // sends sigChatUser, but no sigUserInfo.
    if (pkg != 0 && notify) d->pendingInfos.insert(pkg, {userId, ownId()});
    return pkg != 0;
}

bool ImChatImpl::requestUserInfos(const QList<quint64>& userIds) {
    if (userIds.isEmpty()) return true;
    return ImBizService::getInstance()->queryFriendInfo(userIds) != 0;
}

QString ImChatImpl::friendDisplayName(const Im::User::FriendInfo& info) {
    QString name = fromStd(info.remark_name());
    if (name.isEmpty()) {
        name = fromStd(info.first_name());
        if (!name.isEmpty()) name += QLatin1Char(' ');
        name += fromStd(info.last_name());
    }
    if (name.isEmpty()) {
        const QString email = fromStd(info.email());
        const int at = email.indexOf(QLatin1Char('@'));
        name = at >= 1 ? email.left(at) : email;
    }
    return name;
}

void ImChatImpl::slotQueryFriendInfoResult(uint32_t pkgId, bool bResult, Im::User::FriendGetInfoRsp& rsp) {
    const auto it = d->pendingInfos.find(pkgId);
    // This part answers a single queryUserInfo call; the rest of the method uses the same reply
    // for the database and the chat names. The user id is taken from the entry, so a failed or
    // empty reply still says whom it concerns.
    if (it != d->pendingInfos.end()) {
        const Pending<quint64> pending = it.value();
        d->pendingInfos.erase(it);
        if (pending.owner == ownId()) {
            ImContactsModelData record;
            record.setUserId(pending.value);
            if (rsp.friend_info_size() > 0) {
                const Im::User::FriendInfo& f = rsp.friend_info(0);
                record.setEmail(fromStd(f.email()));
                record.setFirstName(fromStd(f.first_name()));
                record.setLastName(fromStd(f.last_name()));
                record.setRemarkName(friendDisplayName(f));
                record.setTimestamp(f.timestamp());
                record.setFstate(f.fstate());
                record.setUstate(f.ustate());
                record.setCreateTime(f.create_time());
                record.setHeadColor(GuiCommon::headColor(record.remarkName()));
            }
            emit sigUserInfo(bResult, QVariant::fromValue(record));
        }
    }
    ImDatabase* db = ImDatabase::getInstance();
    if (!bResult || db == nullptr || ownId() == 0) return;
    QVector<quint64> ids;
    QVector<QString> emails;
    QVector<int> sources;
    QVector<QString> names;
    QVector<Im::ImUserStateType> states;
    for (const Im::User::FriendInfo& f : rsp.friend_info()) {
        ids << f.user_id();
        emails << fromStd(f.email());
        sources << Im::ImMsgSourceUser;
        names << friendDisplayName(f);
        states << static_cast<Im::ImUserStateType>(f.ustate());
    }
    db->updateNewChatMsgNames(ids, sources, names);
    db->saveUsers(ids, emails, names);
    emit sigChatUser(ids, names, states);
}

void ImChatImpl::slotUserTimerTimeout() { refreshUserNames(); }

void ImChatImpl::slotRequestTimeout(uint32_t pkgId, uint16_t commandId) {
    Q_UNUSED(commandId)
    if (pkgId == 0) return;
    // An empty reply goes to the normal slot, which removes the entry, so a real reply that comes
    // later is not reported a second time. The flag map is not tested, since the load slot empties
    // it along with the chat. Ids that are not pending here are ignored.
    if (d->pendingSends.contains(pkgId)) {
        Im::User::IMMsgData none;
        slotSendChatMsgResult(pkgId, false, none);
    } else if (d->pendingLoadChats.contains(pkgId)) {
        Im::User::IMMsgDataList none;
        slotGetChatMsgResult(pkgId, false, none);
    } else if (d->pendingAdds.contains(pkgId)) {
        Im::User::FriendImportRsp none;
        slotAddContactsResult(pkgId, Im::ImResponseTimeout, none, true);
    } else if (d->pendingInfos.contains(pkgId)) {
        Im::User::FriendGetInfoRsp none;
        slotQueryFriendInfoResult(pkgId, false, none);
    }
}

void ImChatImpl::refreshUserNames() {
    ImDatabase* db = ImDatabase::getInstance();
    if (db == nullptr) return;
    QVector<quint64> ids;
    if (db->queryUserChatIds(ids) && !ids.isEmpty()) requestUserInfos(QList<quint64>(ids.begin(), ids.end()));
}
