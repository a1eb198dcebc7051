// IM replies and pushes applied to the program's state: records of
// [kind][length, 2 bytes LE][bytes]. Kind 0 feeds the bytes to the connection
// as received package bytes (kick, presence, chat and invitation pushes reach
// the facade, the contacts table and the invitation handler); the other kinds
// parse a reply body and hand it to the contacts table or the invitation
// handler. The contacts table lives on an in-memory database.
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Im.User.pb.h"
#include "im/imbizservice.h"
#include "im/immicroservice.h"
#include "im/imshellhooks.h"
#include "im/imtbldevice.h"
#include "im/meetingcall.h"

namespace {

struct World {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<meetingCall> call;
    quint64 user = 1001;
    World() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        google::protobuf::SetLogHandler(nullptr);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        ImShellHooks& h = ImShellHooks::instance();
        h.isLogin = [] { return true; };
        h.userId = [this] { return user; };
        h.inMeeting = [] { return false; };
        h.creatingMeetingUi = [] { return false; };
        h.requestMeetingClose = [] {};
        h.logout = [](bool) {};
        h.showBox = [](const MessageBoxCustomInfo&, bool) {};
        h.closeAllBoxes = [] {};
        ImTblDevice* t = ImTblDevice::getInstance();
        if (!t->openDataBase(QStringLiteral(":memory:"), QStringLiteral("fuzz")) || !t->createContanctsTable()) {
            std::abort();
        }
        ImBizService::getInstance();
        call = std::make_unique<meetingCall>();
    }
};

// Never destroyed: tearing Qt's GUI down at exit races its thread storage
// (the OpenGL context's storage is gone by the time the application object
// would end). What that end runs for our code runs instead, from an exit hook:
// the fuzzer leaves through exit(), and the hook runs before the sanitizer's
// leak check, so a leak it reports is one of ours, not the database's.
World* g_world = nullptr;

void EndWorld() {
    if (g_world == nullptr) return;
    // The invitation window, then the contacts database, which the
    // application object's clean-up routine closes in the program.
    g_world->call.reset();
    ImTblDevice::getInstance()->closeDataBase();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    ImTblDevice* table = ImTblDevice::getInstance();
    ImMicroservice* connection = ImBizService::getInstance()->connection();
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        const size_t n = std::min<size_t>(size - at - 3, data[at + 1] | (data[at + 2] << 8));
        const uint8_t* body = data + at + 3;
        at += 3 + n;
        switch (kind % 7) {
            case 0:
                connection->receiveBytes(reinterpret_cast<const char*>(body), static_cast<qint64>(n));
                break;
            case 1: {
                Im::User::FriendGetListRsp rsp;
                if (parse(&rsp, body, n)) table->slot_getFriendList(true, rsp);
                break;
            }
            case 2: {
                Im::User::UserStateInfos rsp;
                if (parse(&rsp, body, n)) table->slot_getUserState(true, rsp);
                break;
            }
            case 3: {
                Im::User::UserStateInfos rsp;
                if (parse(&rsp, body, n)) table->slot_userSyncState(true, rsp);
                break;
            }
            case 4: {
                Im::User::FriendModRelationRsp rsp;
                if (parse(&rsp, body, n)) table->slot_modifyFriendRelation(true, rsp, Im::Base::FRIEND_STATE_TYPE_2);
                break;
            }
            case 5: {
                Im::User::UserLoginRsp rsp;
                if (!parse(&rsp, body, n)) break;
                // Signed out for this one: a login would open the user's file.
                world.user = 0;
                table->slot_userLogin(rsp.result_code() == 0, rsp, (n & 1) != 0);
                world.user = 1001;
                break;
            }
            case 6: {
                Im::User::IMMsgData msg;
                if (parse(&msg, body, n)) emit ImBizService::getInstance()->sgl_reciveChatMsg(true, msg, 0x402);
                break;
            }
        }
    }
    // A table that still answers.
    (void)table->getALLContantsDetailMsg();
    return 0;
}
