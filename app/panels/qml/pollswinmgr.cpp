/*
 * Steers the single polls window through properties its QML watches: the start page and the poll
 * to vote on. voteNowOpen sets them, and hiding the window puts the start page back to the list.
 * Two connections made in the constructor close the window, one on the meeting's stop response and
 * one on certain IM messages.
 */
#include "panels/qml/pollswinmgr.h"

#include <QDebug>

#include "im/imbizservice.h"
#include "im/vlmeetingstatus.h"
#include "shell/logcategories.h"
#include "shell/vlsignaler.h"

namespace {
PollsWinMgr* g_instance = nullptr;
}

PollsWinMgr* PollsWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new PollsWinMgr;
    return g_instance;
}

PollsWinMgr* PollsWinMgr::getInstance() { return g_instance; }

void PollsWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

PollsWinMgr::PollsWinMgr(QObject* parent) : VlQuickWinMgr(parent) {
    m_stopConnection = connect(VLSignaler::getInstance(), &VLSignaler::sig_meeting_stopResponse, this,
                               &PollsWinMgr::slotMeetingStopResponse);
    // The IM service is looked up only here, so it has to exist before this manager for its
    // messages to arrive. Otherwise m_imConnection stays empty, and disconnecting it in the
    // destructor does nothing.
    if (ImBizService* im = ImBizService::getInstance())
        m_imConnection = connect(im, &ImBizService::sgl_recvMeetingMsg, this, &PollsWinMgr::slotRecvMeetingMsg);
}

PollsWinMgr::~PollsWinMgr() {
    disconnect(m_stopConnection);
    disconnect(m_imConnection);
}

void PollsWinMgr::onHidden() {
    // Undoes the "Polling" start page set by voteNowOpen; without it the next ordinary opening
    // would start on a poll again.
    setInitPageKey(QStringLiteral("PollsList"));
    emit pollWinClose();
}

void PollsWinMgr::createWindow() { loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Polls/Polls/PollsWin.qml"))); }

void PollsWinMgr::setInitPageKey(const QString& key) {
    m_initPageKey = key;
    emit initPageKeyChanged(key);
}

void PollsWinMgr::setIsVoteNowOpen(bool open) {
    m_isVoteNowOpen = open;
    emit isVoteNowOpenChanged(open);
}

void PollsWinMgr::setVoteNowPollId(int id) {
    m_voteNowPollId = id;
    // Emitted for an unchanged number too, so asking for the same poll twice notifies the QML
    // twice.
    emit voteNowPollIdChanged(id);
}

bool PollsWinMgr::voteNowOpen(int pollId) {
    if (showState()) {
        qCDebug(lcQmlPanels) << "voteNowOpen-----------PollsWinMgr::show";
        setVoteNowPollId(pollId);
    } else {
        qCDebug(lcQmlPanels) << "voteNowOpen-----------PollsWinMgr::noshow";
        // Page and poll are set before show(), so the window finds both in place when it appears.
        setInitPageKey(QStringLiteral("Polling"));
        setVoteNowPollId(pollId);
        show();
    }
    return true;
}

void PollsWinMgr::slotMeetingStopResponse(MeetingStopResponse /*resp*/) { close(); }

void PollsWinMgr::slotRecvMeetingMsg(bool sucess, Im::Base::MsgType msgType, Im::User::Meeting2Info meeting2Info) {
    if (!sucess) return;
    const int type = static_cast<int>(msgType);
    if (type != 1027 && type != 1028 && type != 1030) return;
    // Another meeting's news leaves this room's polls open.
    if (meeting2Info.has_room_id()) {
        VlMeetingStatus* status = VlMeetingStatus::getInstance();
        // With no meeting status the rooms cannot be compared, and the message is ignored. A
        // message for room 12 while room 7 is current also ends here.
        if (status == nullptr || meeting2Info.room_id() != static_cast<uint64_t>(status->curRoomId())) return;
    }
    close();
}
