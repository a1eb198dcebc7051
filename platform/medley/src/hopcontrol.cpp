/*
 * Turns the server's reports on sent datagrams into a bit rate for pictures, and produces the
 * reports and resend requests for what arrives. Stamp logs each outgoing datagram under a number,
 * which OnReport and Resend later look up. Whatever changes the estimate, the server's cap or the
 * on state ends in Recompute, which sets m_budget; TakeBudgetChange then passes on only changes
 * worth acting on. Times come from the caller in microseconds, and Due tells it when to call
 * again.
 */
#include "hopcontrol.h"

#include <algorithm>
#include <cstdio>

namespace medley {

namespace {
// The sources hear a new budget when it moved by this share, or fell.
constexpr double kTellShare = 0.05;
// Rate lines in the log at most this often, but for cuts.
constexpr int64_t kLogGapUs = 2000000;
// Resend counts in the log at most this often.
constexpr int64_t kResendLogUs = 5000000;

const char* CauseText(RateEstimator::Cause cause) {
    switch (cause) {
        case RateEstimator::Cause::Delay:
            return "the delay grew (a queue filling on the way)";
        case RateEstimator::Cause::Loss:
            return "over a tenth of the datagrams were lost";
        case RateEstimator::Cause::Growth:
            return "no sign of congestion";
        case RateEstimator::Cause::Start:
        case RateEstimator::Cause::None:
            break;
    }
    return "the first estimate";
}
}  // namespace

void HopControl::Start(bool feedback, int64_t nowUs) {
    m_on = feedback;
    // Both logs start empty, so numbers of an earlier session can't be matched with this one's
    // reports and requests.
    m_sent = SendLog();
    m_arrivals = ArrivalLog();
    m_nextReportUs = nowUs + static_cast<int64_t>(kFeedbackMs) * 1000;
    if (feedback && !m_haveEstimate) {
        m_estimate = RateEstimator(kStartBps, kFloorBps, m_ceiling ? m_ceiling + SoundBps() : kStartBps);
        m_haveEstimate = true;
    }
    if (feedback) m_log("datagram feedback on: the rate follows the estimate of the uplink");
    Recompute(nullptr);
}

void HopControl::Stop() {
    m_on = false;
    // With m_on false the estimate no longer counts, leaving the server's cap as the budget, or 0
    // without one.
    Recompute(nullptr);
}

std::string HopControl::Stamp(const std::string& datagram, bool picture, int64_t nowUs) {
    // Sound is measured even while feedback is off, so its rate is already known when a session
    // turns it on. The trailer is included because it takes up the uplink too.
    if (!picture) NoteSound(datagram.size() + (m_on ? kTransportTrailer : 0), nowUs);
    if (!m_on) return datagram;
    const uint32_t sequence = m_sent.Sent(datagram, picture, nowUs);
    return WithTransport(datagram, sequence);
}

std::vector<std::string> HopControl::Resend(const uint8_t* payload, uint32_t length, int64_t nowUs) {
    std::vector<std::string> out;
    if (!m_on) return out;
    for (uint32_t sequence : ParseNacks(payload, length)) {
        std::string datagram;
        if (!m_sent.Resend(sequence, nowUs, &datagram)) {
            ++m_resendMissed;
            continue;
        }
        ++m_resent;
        // Logged again as a picture's datagram under a fresh number, so a lost resend can itself
        // be asked for again and the reports tell the two sendings apart.
        out.push_back(WithTransport(datagram, m_sent.Sent(datagram, true, nowUs)));
    }
    if ((m_resent || m_resendMissed) && nowUs - m_resendLogUs >= kResendLogUs) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "resent %llu picture datagrams the media server missed; %llu asked for too late to resend",
                      static_cast<unsigned long long>(m_resent), static_cast<unsigned long long>(m_resendMissed));
        m_log(line);
        m_resent = m_resendMissed = 0;
        m_resendLogUs = nowUs;
    }
    return out;
}

void HopControl::OnReport(const uint8_t* payload, uint32_t length, int64_t nowUs) {
    if (!m_on) return;
    std::vector<FeedbackPacket> packets;
    if (!m_sent.Read(payload, length, &packets) || packets.empty()) return;
    const uint32_t before = m_estimate.Bps();
    m_estimate.OnReport(packets, nowUs);
    const uint32_t after = m_estimate.Bps();
    // Cuts are logged each time, growth now and then.
    const bool cut = after < before && (m_estimate.cause() == RateEstimator::Cause::Delay ||
                                        m_estimate.cause() == RateEstimator::Cause::Loss);
    if (cut || (nowUs - m_lastLogUs >= kLogGapUs && after != m_logged)) {
        char line[240];
        std::snprintf(line, sizeof line,
                      "uplink estimate %u kbit/s (was %u): %s; %u kbit/s arrived, %.1f %% lost, sound %u kbit/s",
                      after / 1000, m_logged / 1000, CauseText(m_estimate.cause()), m_estimate.AckedBps() / 1000,
                      100.0 * m_estimate.LossShare(), SoundBps() / 1000);
        m_log(line);
        m_logged = after;
        m_lastLogUs = nowUs;
    }
    Recompute(nullptr);
}

void HopControl::OnServerCap(uint32_t bps) {
    if (bps == m_serverCap) return;
    m_serverCap = bps;
    Recompute("the media server's word on the thinnest downlink of our receivers");
}

void HopControl::SetPictureCeiling(uint32_t bps) {
    if (bps == m_ceiling) return;
    // The margin of a quarter lets the estimate rise somewhat past present use. For 800000 with
    // sound at 40000 the ceiling is 840000 + 200000 = 1040000; for 100000 the lower bound of
    // 300000 applies, giving 325000.
    m_ceiling = bps;
    // The estimate never goes past what the sources would send with sound.
    if (m_haveEstimate) m_estimate.SetCeiling(std::max(kStartBps / 2, bps + SoundBps()) + bps / 4);
    Recompute(nullptr);
}

void HopControl::Arrived(int64_t transport, int64_t nowUs) {
    if (m_on && transport >= 0) m_arrivals.Take(static_cast<uint32_t>(transport), nowUs);
}

int HopControl::Due(int64_t nowUs, std::vector<std::string>* messages) {
    if (!m_on) return -1;
    std::string payload;
    MediaFrameHead head;
    if (nowUs >= m_nextReportUs) {
        // Counted from now, not from the missed due time, so a late call leads to one report
        // instead of a burst catching up.
        m_nextReportUs = nowUs + static_cast<int64_t>(kFeedbackMs) * 1000;
        if (m_arrivals.Report(nowUs, &payload)) {
            head.fourcc = kFourCCFeedback;
            messages->push_back(
                EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
        }
    }
    // Requests go as soon as they are due: a resend must beat the picture's
    // wait at the far end.
    if (m_arrivals.Nacks(nowUs, &payload)) {
        head.fourcc = kFourCCNack;
        messages->push_back(EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    }
    int64_t due = m_nextReportUs - nowUs;
    const int64_t nack = m_arrivals.NackDueUs(nowUs);
    if (nack >= 0 && nack < due) due = nack;
    // Rounded up to whole milliseconds: 1500 us gives 2. Rounding down would wake the caller too
    // early, and with under 1 ms left would return 0 again and again.
    return static_cast<int>((due + 999) / 1000);
}

uint32_t HopControl::PictureBudget() const { return m_budget; }

bool HopControl::TakeBudgetChange(uint32_t* bps) {
    if (m_budget == m_told) return false;
    // Compared with what was last told, not last computed, so small rises add up: from 500000,
    // 520000 (4 %) is held back and 530000 (6 %) is told. Falls go out at once, however small, and
    // so does the first budget.
    const bool fell = m_told == 0 || m_budget == 0 || m_budget < m_told;
    const double moved = m_told ? std::abs(static_cast<double>(m_budget) - static_cast<double>(m_told)) / m_told : 1.0;
    if (!fell && moved < kTellShare) return false;
    m_told = m_budget;
    *bps = m_budget;
    return true;
}

uint32_t HopControl::SoundBps() const {
    if (m_sound.size() < 2) return 0;
    size_t bytes = 0;
    for (const auto& s : m_sound) bytes += s.second;
    // The span counts as at least half a second, so a few datagrams sent close together don't look
    // like a high rate: 1000 bytes within 180 ms give 16000 bit/s, not 44444.
    const int64_t span = std::max<int64_t>(m_sound.back().first - m_sound.front().first, 500000);
    return static_cast<uint32_t>(bytes * 8 * 1000000 / static_cast<uint64_t>(span));
}

void HopControl::NoteSound(size_t bytes, int64_t nowUs) {
    m_sound.emplace_back(nowUs, bytes);
    // Entries are in order of sending, so all before the first one within the last second are old.
    // The entry just added always qualifies, so the list never ends up empty.
    auto keep = std::find_if(m_sound.begin(), m_sound.end(),
                             [nowUs](const std::pair<int64_t, size_t>& s) { return nowUs - s.first <= 1000000; });
    m_sound.erase(m_sound.begin(), keep);
}

void HopControl::Recompute(const char* why) {
    uint32_t budget = 0;
    if (m_on && m_haveEstimate) {
        const uint32_t total = m_estimate.Bps();
        const uint32_t sound = SoundBps();
        // The comparison also keeps the unsigned subtraction from wrapping. With sound at 64000, a
        // total of 600000 leaves 536000; a total of 80000 is under 94000 and gives the floor of
        // 30000.
        budget = total > sound + kPictureFloorBps ? total - sound : kPictureFloorBps;
    }
    // Zero means unknown on both sides, so a plain minimum would be wrong: with no estimate and a
    // cap of 200000 the budget is 200000, not 0.
    if (m_serverCap) budget = budget ? std::min(budget, m_serverCap) : m_serverCap;
    if (why && budget != m_budget) {
        char line[200];
        std::snprintf(line, sizeof line, "pictures may take %u kbit/s (was %u): %s", budget / 1000, m_budget / 1000,
                      why);
        m_log(line);
    }
    m_budget = budget;
}

}  // namespace medley
