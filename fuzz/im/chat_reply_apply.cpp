// IM chat bodies applied to the chats: the first byte picks the body's
// command (0 a pushed message 0x402, 1 a history page 0x40D, 2 the unread
// summary 0x409, 3 friend information 0x207), the second byte a flag, the
// rest is the body. Pushes and the unread summary go through the IM chat
// adapter into the logged-in user's chat store and on to the chat list;
// a history page and friend information, whose replies the adapter only
// takes for its own requests, are also handed to the chat window's and the
// chat list's controllers as their replies would be. The store lives in a
// private folder and starts empty every 256 inputs.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Im.User.pb.h"
#include "contacts/chatscontentimpl.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/imchatimpl.h"
#include "database/imdatabase.h"
#include "im/imbizservice.h"
#include "im/imshellhooks.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace {

constexpr quint64 kMe = 1001;

struct World {
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QApplication> app;
    int runs = 0;
    World() {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fuzz_chat_XXXXXX"));
        setenv("HOME", home->path().toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        google::protobuf::SetLogHandler(nullptr);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        ImShellHooks& h = ImShellHooks::instance();
        h.isLogin = [] { return true; };
        h.userId = [] { return kMe; };
        h.inMeeting = [] { return false; };
        h.creatingMeetingUi = [] { return false; };
        h.requestMeetingClose = [] {};
        h.logout = [](bool) {};
        h.showBox = [](const MessageBoxCustomInfo&, bool) {};
        h.closeAllBoxes = [] {};
        ImBizService::getInstance();
        ImDatabase::createInstance();
        LoginUserMgr::createInstance();
        ChatsDataMgr* mgr = ChatsDataMgr::createInstance();
        mgr->chatsImpl();
        mgr->chatsContentImpl();
        login();
    }
    void login() {
        LoginUser u;
        u.setUserId(kMe);
        LoginUserMgr::getInstance()->setLoginUser(u);
        // One chat shown in the window with its history, one only listed.
        ChatsListModel* list = ChatsDataMgr::getInstance()->chatsListModel();
        ChatsListModelData row;
        row.setClientId(1002);
        ChatsListModelData* shown = list->appendChat(row);
        shown->setActive(true);
        shown->setLoaded(true);
        row.setClientId((quint64(1) << 32) + 5);
        list->appendChat(row);
    }
    void restart() {
        const QString path = ImDatabase::getInstance()->path();
        LoginUserMgr::getInstance()->logout();
        QFile::remove(path);
        login();
    }
};

World* g_world = nullptr;

void EndWorld() {
    if (g_world == nullptr) return;
    ChatsDataMgr::destroyInstance();
    LoginUserMgr::getInstance()->logout();
    // The private home goes with the process.
    g_world->home.reset();
}

World& TheWorld() {
    if (g_world == nullptr) {
        g_world = new World;
        std::atexit(EndWorld);
    }
    return *g_world;
}

template <class T>
bool parse(T* msg, const uint8_t* data, size_t size) {
    return msg->ParseFromArray(data, static_cast<int>(size));
}

ImChatMsgDetail detailOf(const Im::User::IMMsgData& m) {
    ImChatMsgDetail d;
    d.setSrcUserId(m.src_user_id());
    d.setDestUserId(m.dest_user_id());
    d.setGroupId(m.group_id());
    d.setMsgId(m.msg_id());
    d.setMsgTime(m.msg_time());
    d.setMsgType(m.msg_type());
    d.setMsgSource(m.msg_source());
    d.setMsgContent(QString::fromStdString(m.msg_content()));
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    World& world = TheWorld();
    if (++world.runs % 256 == 0) world.restart();
    ImBizService* biz = ImBizService::getInstance();
    ChatsDataMgr* mgr = ChatsDataMgr::getInstance();
    const uint8_t flag = data[1];
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    switch (data[0] % 4) {
        case 0: {
            Im::User::IMMsgData msg;
            if (parse(&msg, body, n)) emit biz->sgl_reciveChatMsg(true, msg, 0x402);
            break;
        }
        case 1: {
            Im::User::IMMsgDataList page;
            if (!parse(&page, body, n)) break;
            emit biz->sgl_getChatMsg(flag, (flag & 1) != 0, page);
            QVector<ImChatMsgDetail> list;
            for (const Im::User::IMMsgData& m : page.msg_data()) list.append(detailOf(m));
            const quint64 peer = (flag & 2) != 0 ? (quint64(1) << 32) + 5 : 1002;
            mgr->chatsContentImpl()->slotChatMsgFinished(flag & 4 ? 1 : 0, true, peer, Im::ImMsgSourceUser,
                                                         QVariant::fromValue(list));
            break;
        }
        case 2: {
            Im::User::MsgGetUnreadRsp rsp;
            if (parse(&rsp, body, n)) emit biz->sgl_getUnreadMsg((flag & 1) != 0, rsp);
            break;
        }
        case 3: {
            Im::User::FriendGetInfoRsp rsp;
            if (!parse(&rsp, body, n)) break;
            emit biz->sgl_queryFriendInfo(flag, (flag & 1) != 0, rsp);
            QVector<quint64> ids;
            QVector<QString> names;
            QVector<Im::ImUserStateType> states;
            for (const Im::User::FriendInfo& f : rsp.friend_info()) {
                ids.append(f.user_id());
                names.append(ImChatImpl::friendDisplayName(f));
                states.append(static_cast<Im::ImUserStateType>(f.ustate()));
            }
            mgr->chatsImpl()->slotChatuser(ids, names, states);
            break;
        }
    }
    // The list stays consistent: every row answers its lookups.
    ChatsListModel* list = mgr->chatsListModel();
    for (int i = 0; i < list->count(); ++i) {
        ChatsListModelData* row = list->findListModelDataByIndex(i);
        if (row == nullptr || list->indexOfChat(row->clientId(), row->source()) < 0) std::abort();
    }
    return 0;
}
