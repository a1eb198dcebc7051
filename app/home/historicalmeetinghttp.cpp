/*
 * Common ground of the past-meeting REST wrappers: it registers the types their signals carry,
 * ties an action to the pool and to this object, and keeps the paging values that decide which
 * page is asked for next.
 */
#include "home/historicalmeetinghttp.h"

#include "home/attendeeslistmodel.h"
#include "home/inviterlistmodel.h"
#include "home/msglistmodel.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "rest/httpapiaction.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace {
void registerTypes() {
    // The static initialiser runs once, however many wrappers are created.
    static const bool registered = [] {
        registerMeetingHttpTypes();
        qRegisterMetaType<MeetingRecordsHttpApiParam>("MeetingRecordsHttpApiParam");
        qRegisterMetaType<MeetingGetHttpApiParam>("MeetingGetHttpApiParam");
        qRegisterMetaType<QVector<HttpApiRoomInfo>>("QVector<HttpApiRoomInfo>");
        qRegisterMetaType<AttendeesInfo>("AttendeesInfo");
        qRegisterMetaType<QVector<AttendeesInfo>>("QVector<AttendeesInfo>");
        qRegisterMetaType<InviterInfo>("InviterInfo");
        qRegisterMetaType<QVector<InviterInfo>>("QVector<InviterInfo>");
        qRegisterMetaType<MsgInfo>("MsgInfo");
        qRegisterMetaType<QVector<MsgInfo>>("QVector<MsgInfo>");
        return true;
    }();
    (void)registered;
}
}  // namespace

HistoricalMeetingHttp::HistoricalMeetingHttp(QObject* parent) : QObject(parent) { registerTypes(); }

HistoricalMeetingHttp::~HistoricalMeetingHttp() = default;

QString HistoricalMeetingHttp::currentKeyCode() {
    // Receivers compare this with the key code stored in a request, to drop replies that were
    // meant for a user who has since signed out.
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    return users != nullptr ? users->loginUser()->keyCode() : QString();
}

int64_t HistoricalMeetingHttp::currentTime() const { return HomeRestEnv::now(); }

void HistoricalMeetingHttp::bindAction(CHttpApiAction* action) {
    action->SetThreadPool(HomeRestEnv::threadPool());
    // The action reports back to this object, so the wrapper has to outlive a running request.
    action->SetNotify(this);
}

void HistoricalMeetingHttp::storePage(int pageNo, int pageSize, int dataTotal, int pageTotal, bool prevPage,
                                      bool nextPage) {
    // Callers ask for pageNo() + 1, so storing page 2 here makes page 3 the next one.
    m_pageNo = pageNo;
    // A reply without a usable size keeps the one we asked with.
    if (pageSize > 0) m_pageSize = pageSize;
    m_dataTotal = dataTotal;
    m_pageTotal = pageTotal;
    m_prevPage = prevPage;
    m_nextPage = nextPage;
}
