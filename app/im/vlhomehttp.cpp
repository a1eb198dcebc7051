/*
 * Carries a REST result from the pool to the wrapper's own thread. A derived class binds its
 * action with bindAction; a result emitted through workerResult is then queued to deliver, which
 * passes it on unchanged to the derived class's onResult.
 */
#include "im/vlhomehttp.h"

#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "rest/httpapiaction.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/uithread.h"

void registerMeetingHttpTypes() {
    static const bool registered = [] {
        qRegisterMetaType<HttpApiRoomInfo>("HttpApiRoomInfo");
        qRegisterMetaType<MeetingListHttpApiParam>("MeetingListHttpApiParam");
        qRegisterMetaType<MeetingRecordsHttpApiResponse>("MeetingRecordsHttpApiResponse");
        qRegisterMetaType<MeetingCancelHttpApiParam>("MeetingCancelHttpApiParam");
        // The three state responses are one C++ type; each further name becomes an alias of it for
        // lookups by name.
        qRegisterMetaType<MeetingStateHttpApiResponse>("MeetingCancelHttpApiResponse");
        qRegisterMetaType<MeetingRefuseHttpApiParam>("MeetingRefuseHttpApiParam");
        qRegisterMetaType<MeetingStateHttpApiResponse>("MeetingRefuseHttpApiResponse");
        qRegisterMetaType<MeetingRemoveHttpApiParam>("MeetingRemoveHttpApiParam");
        qRegisterMetaType<MeetingStateHttpApiResponse>("MeetingRemoveHttpApiResponse");
        qRegisterMetaType<VlMeetingDetail>("VlMeetingDetail");
        qRegisterMetaType<VlMeetingInviter>("VlMeetingInviter");
        return true;
    }();
    (void)registered;
}

VlHomeHttp::VlHomeHttp(QObject* parent) : QObject(parent) {
    registerMeetingHttpTypes();
    // Queued even when the emitter is on the same thread, so onResult does not run inside the
    // emit. Results still queued when the wrapper is destroyed are dropped.
    connect(this, &VlHomeHttp::workerResult, this, &VlHomeHttp::deliver, Qt::QueuedConnection);
}

VlHomeHttp::~VlHomeHttp() = default;

QString VlHomeHttp::currentKeyCode() {
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    return users != nullptr ? users->loginUser()->keyCode() : QString();
}

int64_t VlHomeHttp::currentTime() const { return HomeRestEnv::now(); }

void VlHomeHttp::bindAction(CHttpApiAction* action) {
    CThreadPool* pool = HomeRestEnv::threadPool();
    // Records whether a pool existed at this moment; a pool created later needs a new bind.
    m_hasPool = pool != nullptr;
    action->SetThreadPool(pool);
    action->SetNotify(this);
}

void VlHomeHttp::deliver(int nResult, QVariant param, QVariant response, QString keyCode, quint64 requestId) {
    VL_ASSERT_UI_THREAD();
    onResult(nResult, param, response, keyCode, requestId);
}
