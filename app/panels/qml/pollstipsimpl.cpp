/*
 * Carries out the two answers to a poll tip by forwarding the poll's number to PollsImpl and the
 * window managers. The managers are looked up on every call, so a missing one is met by doing
 * less, and the result is true either way.
 */
#include "panels/qml/pollstipsimpl.h"

#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollstipswinmgr.h"
#include "panels/qml/pollswinmgr.h"

class PollsTipsImplPrivate {
public:
    explicit PollsTipsImplPrivate(PollsTipsImpl* q) : q(q) {}
    PollsTipsImpl* q;
};

PollsTipsImpl::PollsTipsImpl(QObject* parent) : QObject(parent), d(std::make_unique<PollsTipsImplPrivate>(this)) {}

PollsTipsImpl::~PollsTipsImpl() = default;

bool PollsTipsImpl::later(int pollId) {
    PollsTipsWinMgr* tips = PollsTipsWinMgr::getInstance();
    // Without a tip manager the poll is not listed either; without PollsImpl the tip still closes.
    if (tips == nullptr) return true;
    if (PollsImpl* polls = PollsImpl::getInstance()) {
        polls->appendPoll(pollId);
        polls->loadPollsList();
    }
    tips->close();
    return true;
}

bool PollsTipsImpl::voteNow(int pollId) {
    PollsWinMgr* win = PollsWinMgr::getInstance();
    PollsImpl* polls = PollsImpl::getInstance();
    if (win == nullptr || polls == nullptr) return true;
    polls->appendPoll(pollId);
    win->voteNowOpen(pollId);
    return true;
}
