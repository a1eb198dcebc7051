/*
 * Fills the window's values from the engine's current room and turns edits into REST requests.
 * load() pushes the room's values through the setters, whose signals refresh the window. Both
 * saves compare with the room, not with the values last loaded, and meet in sendUpdate(); the
 * result ends in onUpdateResult(), which tells the conference or puts the room's values back. The
 * room is looked up afresh in each step and never kept, as it can change between request and
 * result. The login's key code sent with a request ties the result to that login.
 */
#include "home/meetinginfoimpl.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <atomic>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "home/meetinginfoconfnotifyimpl.h"
#include "im/homerestenv.h"
#include "rest/meetingaddhttpapiaction.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/vlerrormessage.h"

namespace {

// Null means no override; container() then falls back to CoreServices.
std::atomic<IConfDataContainer*> g_containerOverride{nullptr};

QString lanText(const char* key, const char* defaultText) {
    // The default is decoded as UTF-8 because callers pass Chinese literals, which Latin-1 would
    // garble.
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

// Characters a meeting name may not hold.
bool isFilteredTitleChar(QChar c) {
    // Built once, on the first call. Space, hyphen, underscore and slash are not in the set and
    // stay; line breaks are left to limitTitle().
    static const QString filtered = QString::fromUtf8(
        "[]~!#$%^&*()+=|{}:;<>?`@\\\"\t"
        "！￥…（）—【】；：“”。，、？‘’");
    return filtered.contains(c);
}

// The room the engine is in; null when there is none.
RoomInfo* currentRoom(IConfDataContainer* container) {
    if (container == nullptr) return nullptr;
    RoomInfo* room = container->GetCurrentRoomInfo();
    return room != nullptr && room->RoomID != 0 ? room : nullptr;
}

// Display name of the meeting's host; empty when the host is not known.
bool hostName(IConfDataContainer* container, QString* name) {
    IUserManager* users = container != nullptr ? container->GetUserManager() : nullptr;
    if (users == nullptr) return false;
    RoomUserInfo host;
    // GetUser() returning 0 means the host was not found; *name is then left as the caller had it.
    if (users->GetUser(users->GetHostUserID(), host) == 0) return false;
    *name = GuiCommon::wstringToQString(host.DisplayName);
    return true;
}

}  // namespace

class MeetingInfoImplPrivate {
public:
    explicit MeetingInfoImplPrivate(MeetingInfoImpl* owner) : q(owner) {}
    ~MeetingInfoImplPrivate() {
        // A result still under way must find the receiver alive: the
        // collector deletes it after its grace period.
        if (notify != nullptr) {
            // Must come before setNeedDelete(), after which the collector may delete the receiver.
            // It also keeps a late updateResult from running the lambda, which holds a pointer to
            // this object.
            QObject::disconnect(notify, nullptr, q, nullptr);
            notify->setNeedDelete(true);
        }
        delete action;
    }

    void load();
    void saveMeetingTitle();
    void saveMeetingDesc();
    void copyMeetingInfo();
    void copyMeetingUrl();
    void ensureUpdateAction();
    void sendUpdate(RoomInfo* room, const QString& roomName, const QString& roomDesc);
    void onUpdateResult(int nResult, uint roomId, const QString& roomName, const QString& roomDesc,
                        const QString& keyCode);

    MeetingInfoImpl* q;
    // Made by the first save. The collector deletes it, never this class.
    MeetingInfoConfNotifyImpl* notify = nullptr;
    // Made by the first save, reused by later ones and deleted here.
    CMeetingUpdateHttpApiAction* action = nullptr;

    // For the window only: saves take the id from the engine's current room.
    uint roomId = 0;
    bool titleEditable = false;
    QString title;
    QString num;
    QString host;
    QString url;
    QString desc;
};

// Without a current room only titleEditable is refreshed and the other values stay as they were.
// The test for a nonzero local id matters because two unknown ids would compare as 0 == 0 and make
// the title editable.
void MeetingInfoImplPrivate::load() {
    IConfDataContainer* container = MeetingInfoImpl::container();
    IUserManager* users = container != nullptr ? container->GetUserManager() : nullptr;
    // Nobody is host before the engine knows the local participant.
    q->setTitleEditable(users != nullptr && users->GetLocalUserID() != 0 &&
                        users->GetLocalUserID() == users->GetHostUserID());
    RoomInfo* room = currentRoom(container);
    if (room == nullptr) return;
    q->setRoomId(room->RoomID);
    q->setTitle(GuiCommon::wstringToQString(room->Name));
    q->setNum(QString::number(room->LoginRoomNo));
    QString name;
    // An unknown host keeps the host text shown before.
    if (hostName(container, &name)) q->setHost(name);
    q->setUrl(GuiCommon::wstringToQString(room->AttendUrl));
    q->setDesc(QString::fromStdString(room->RoomDesc));
}

// An empty title is replaced by the default one, built from the account's display name: "Ann"
// gives "Ann的会议". The limit applies here too: a name of 40 Chinese characters takes 120 bytes and
// the ending 9 more, so limitTitle() drops three characters and just the name is left.
void MeetingInfoImplPrivate::saveMeetingTitle() {
    IConfDataContainer* container = MeetingInfoImpl::container();
    RoomInfo* room = currentRoom(container);
    if (room == nullptr) return;
    const QString old = GuiCommon::wstringToQString(room->Name);
    QString t = title;
    if (t.isEmpty()) {
        LoginParam login;
        if (IConfConfig* config = container->GetConfig()) config->ReadLoginParam(login);
        // Concatenated, not arg(): a display name may itself hold "%1".
        QString text = lanText("VL10535", "%1的会议");
        text.replace(QStringLiteral("%1"), GuiCommon::wstringToQString(login.AccountDisplayName));
        t = MeetingInfoImpl::limitTitle(text);
        q->setTitle(t);
    }
    // The name the room already has costs no request.
    if (t == old) return;
    // The window's description goes along because onUpdateResult() writes the request's
    // description to the conference after either kind of save; an empty one would be written as
    // empty.
    sendUpdate(room, t, desc);
}

// Unlike an empty title, an empty description is a valid value and is sent as such. The comparison
// is made on UTF-8 bytes, the form in which the room holds its description.
void MeetingInfoImplPrivate::saveMeetingDesc() {
    RoomInfo* room = currentRoom(MeetingInfoImpl::container());
    if (room == nullptr) return;
    const QByteArray old = QByteArray::fromStdString(room->RoomDesc);
    QString d = desc;
    if (d.size() > MeetingInfoImpl::kMaxDescChars) {
        d = MeetingInfoImpl::limitDesc(d);
        q->setDesc(d);
    }
    if (d.toUtf8() == old) return;
    // The empty name marks a save of the description alone; onUpdateResult() then leaves the
    // conference's name as it is.
    sendUpdate(room, QString(), d);
}

void MeetingInfoImplPrivate::sendUpdate(RoomInfo* room, const QString& roomName, const QString& roomDesc) {
    ensureUpdateAction();
    MeetingUpdateHttpApiParam param;
    // Comes back with the result, where onUpdateResult() compares it with the key code of the
    // login at that time.
    if (const LoginUserMgr* mgr = LoginUserMgr::getInstance()) param.keyCode = mgr->loginUser()->keyCode();
    param.roomId = static_cast<uint32_t>(room->RoomID);
    param.roomName = roomName;
    param.roomDesc = roomDesc;
    // Logs whether a name was given, not the name itself.
    qCDebug(lcHome) << "MeetingInfoImplPrivate::sendUpdate::nRoomId=" << room->RoomID << "name" << !roomName.isEmpty();
    action->Execute(&param);
}

// Makes the receiver and the action once, on the first save. The receiver comes first because the
// action is given a pointer to it.
void MeetingInfoImplPrivate::ensureUpdateAction() {
    if (notify == nullptr) {
        notify = new MeetingInfoConfNotifyImpl;
        QObject::connect(notify, &MeetingInfoConfNotifyImpl::updateResult, q,
                         [this](int nResult, uint id, QString name, QString description, QString keyCode) {
                             onUpdateResult(nResult, id, name, description, keyCode);
                         });
        HomeRestEnv::addGcData(notify);
    }
    if (action == nullptr) {
        action = new CMeetingUpdateHttpApiAction;
        action->SetNotify(notify);
        action->SetThreadPool(HomeRestEnv::threadPool());
    }
}

// The checks run from login to room to result, so a stale result neither changes the window nor
// shows an error. A rename sent in room 5 that returns while the user is in room 7 is dropped,
// whether it failed or not.
void MeetingInfoImplPrivate::onUpdateResult(int nResult, uint id, const QString& roomName, const QString& roomDesc,
                                            const QString& keyCode) {
    const LoginUserMgr* mgr = LoginUserMgr::getInstance();
    if (mgr == nullptr || keyCode != mgr->loginUser()->keyCode()) {
        qCDebug(lcHome) << "MeetingInfoImplPrivate::onUpdateResult::another login, nRoomId=" << id;
        return;
    }
    IConfDataContainer* container = MeetingInfoImpl::container();
    RoomInfo* room = currentRoom(container);
    // The meeting may have changed while the request was under way: the
    // result only ever concerns the room it was made for.
    if (room == nullptr || room->RoomID != id) {
        qCDebug(lcHome) << "MeetingInfoImplPrivate::onUpdateResult::not the current room, nRoomId=" << id;
        return;
    }
    if (nResult != 0) {
        qCDebug(lcHome) << "MeetingInfoImplPrivate::onUpdateResult::failed, nResult=" << nResult << "nRoomId=" << id;
        // The room still holds the old values, since the conference is told of a change only after
        // a success.
        q->setTitle(GuiCommon::wstringToQString(room->Name));
        q->setDesc(QString::fromStdString(room->RoomDesc));
        emit q->saveFailed(VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    IConfMsgWriter* writer = container->GetMsgWriter();
    if (writer == nullptr) return;
    if (!roomName.isEmpty()) writer->WriteModifyMeetingName(roomName.toUtf8().constData());
    writer->WriteModifyMeetingDesc(roomDesc.toUtf8().constData());
}

// Takes the values from the room, not from the window, so edits not yet saved are not copied. An
// unknown host leaves its label with nothing after it.
void MeetingInfoImplPrivate::copyMeetingInfo() {
    IConfDataContainer* container = MeetingInfoImpl::container();
    RoomInfo* room = currentRoom(container);
    if (room == nullptr) return;
    QString hostText;
    hostName(container, &hostText);
    // Built by concatenation: a value holding "%n" must come out as it is.
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    text += lanText("VL10081", "会议主题：") + GuiCommon::wstringToQString(room->Name) + crlf;
    text += lanText("VL10077", "会议室号：") + QString::number(room->LoginRoomNo) + crlf;
    text += lanText("VL10061", "主席：") + hostText + crlf;
    text += lanText("VL10612", "会议内容：") + QString::fromStdString(room->RoomDesc) + crlf;
    text += lanText("VL10101", "会议链接：") + GuiCommon::wstringToQString(room->AttendUrl) + crlf;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

void MeetingInfoImplPrivate::copyMeetingUrl() {
    RoomInfo* room = currentRoom(MeetingInfoImpl::container());
    if (room == nullptr) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(GuiCommon::wstringToQString(room->AttendUrl));
}

// Does not load: the values are empty and the title not editable until load() is called.
MeetingInfoImpl::MeetingInfoImpl(QObject* parent)
    : QObject(parent), d(std::make_unique<MeetingInfoImplPrivate>(this)) {}

// Defined here, where MeetingInfoImplPrivate is complete, as unique_ptr needs for deleting it.
MeetingInfoImpl::~MeetingInfoImpl() = default;

uint MeetingInfoImpl::roomId() const { return d->roomId; }
void MeetingInfoImpl::setRoomId(uint roomId) { d->roomId = roomId; }

bool MeetingInfoImpl::titleEditable() const { return d->titleEditable; }
void MeetingInfoImpl::setTitleEditable(bool bol) {
    d->titleEditable = bol;
    emit titleEditableChanged(bol);
}

QString MeetingInfoImpl::title() const { return d->title; }
// Emits even for an equal value. When a typed "#" is filtered out of "Team#", the title may be
// "Team" as before, yet the field still has to be told to drop the character.
void MeetingInfoImpl::setTitle(const QString& str) {
    d->title = str;
    emit titleChanged(str);
}

QString MeetingInfoImpl::num() const { return d->num; }
void MeetingInfoImpl::setNum(const QString& str) {
    d->num = str;
    emit numChanged(str);
}

QString MeetingInfoImpl::host() const { return d->host; }
void MeetingInfoImpl::setHost(const QString& str) {
    d->host = str;
    emit hostChanged(str);
}

QString MeetingInfoImpl::url() const { return d->url; }
void MeetingInfoImpl::setUrl(const QString& str) {
    d->url = str;
    emit urlChanged(str);
}

QString MeetingInfoImpl::desc() const { return d->desc; }
void MeetingInfoImpl::setDesc(const QString& strDesc) {
    d->desc = strDesc;
    emit descChanged(strDesc);
}

void MeetingInfoImpl::load() { d->load(); }
void MeetingInfoImpl::saveMeetingTitle() { d->saveMeetingTitle(); }
void MeetingInfoImpl::saveMeetingDesc() { d->saveMeetingDesc(); }
void MeetingInfoImpl::copyMeetingInfo() { d->copyMeetingInfo(); }
void MeetingInfoImpl::copyMeetingUrl() { d->copyMeetingUrl(); }

void MeetingInfoImpl::onTitleChanged(const QString& str) {
    d->title = str;
    // Filtering first keeps dropped characters from counting towards the byte limit. Running this
    // again on its own result gives the same text.
    setTitle(limitTitle(filterTitle(str)));
}

QString MeetingInfoImpl::filterTitle(const QString& str) {
    QString out;
    out.reserve(str.size());
    for (QChar c : str)
        if (!isFilteredTitleChar(c)) out.append(c);
    return out;
}

// Removes line breaks, then drops characters from the end until the UTF-8 form fits. 41 Chinese
// characters take 123 bytes, so one is dropped to reach 120. With 118 ASCII letters and an emoji
// of 4 bytes the size is 122; both halves of the emoji go and 118 bytes remain.
QString MeetingInfoImpl::limitTitle(const QString& str) {
    QString out = str;
    out.remove(QLatin1Char('\n'));
    out.remove(QLatin1Char('\r'));
    while (out.toUtf8().size() > kMaxTitleBytes) {
        // A whole character: never half of a surrogate pair.
        int cut = 1;
        if (out.size() >= 2 && out.at(out.size() - 1).isLowSurrogate() && out.at(out.size() - 2).isHighSurrogate())
            cut = 2;
        out.chop(cut);
    }
    return out;
}

// Counts QChar units, so an emoji outside the basic plane counts as two. If unit 300 is the first
// half of such a pair, it is dropped as well and 299 units remain.
QString MeetingInfoImpl::limitDesc(const QString& str) {
    if (str.size() <= kMaxDescChars) return str;
    QString out = str.left(kMaxDescChars);
    if (out.at(out.size() - 1).isHighSurrogate()) out.chop(1);
    return out;
}

// Stores the pointer without taking ownership, so the container must outlive its use here. Takes
// effect at the next call of container().
void MeetingInfoImpl::setContainerOverride(IConfDataContainer* container) { g_containerOverride.store(container); }

IConfDataContainer* MeetingInfoImpl::container() {
    if (IConfDataContainer* container = g_containerOverride.load()) return container;
    return CoreServices::dataContainer();
}
