/*
 * Out-of-class definitions of the fixture's static server and pool pointers.
 */
#include "meetingfixture.h"

namespace meetingtest {

restpeer::RestPeer* MeetingPeerTest::s_peer = nullptr;
CThreadPool* MeetingPeerTest::s_pool = nullptr;

}  // namespace meetingtest
