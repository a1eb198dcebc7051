// The client's datagram hop to the media server, both ends of it: going
// out, each media datagram is numbered (medley/mediafeedback.h), pictures'
// are held a while to send again when the server asks, and the server's
// reports drive the estimate of what the uplink carries; coming in, the
// arrivals are reported and missing datagrams asked for again. The rate
// left for pictures is the estimate less sound's own (sound goes first and
// keeps its rate), and never above what the server says the thinnest
// downlink of our receivers takes.
//
// Not thread-safe: the streaming component calls it under its network lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "medley/mediafeedback.h"
#include "medley/ratecontrol.h"

namespace medley {

class HopControl {
public:
    using LogFn = std::function<void(const std::string&)>;
    explicit HopControl(LogFn log) : m_log(std::move(log)) {}

    // A new datagram session; feedback: both ends speak it. The estimate
    // of an earlier session on the same server is kept (a path lost and
    // found again is the same link).
    void Start(bool feedback, int64_t nowUs);
    // Datagrams stop (the path is lost, the connection ends).
    void Stop();
    bool on() const { return m_on; }

    // Going out: the datagram as sent (with its number while feedback is
    // on); resendable: a picture's.
    std::string Stamp(const std::string& datagram, bool picture, int64_t nowUs);
    // The server asked again for these: the datagrams to send again, each
    // stamped anew.
    std::vector<std::string> Resend(const uint8_t* payload, uint32_t length, int64_t nowUs);
    // A report on our datagrams from the server.
    void OnReport(const uint8_t* payload, uint32_t length, int64_t nowUs);
    // The server's word on the thinnest downlink (bit/s for our pictures).
    void OnServerCap(uint32_t bps);
    // The rate our picture sources allow together (their settings).
    void SetPictureCeiling(uint32_t bps);

    // Coming in: a datagram numbered transport (-1: none) arrived.
    void Arrived(int64_t transport, int64_t nowUs);
    // The reports and requests to send the server now (messages to go by
    // datagram); how long until the next are due (-1: never).
    int Due(int64_t nowUs, std::vector<std::string>* messages);

    // What pictures may take now (bit/s; 0: nothing known, as on the stream
    // connection before the server said anything).
    uint32_t PictureBudget() const;
    // Whether the budget comes from the uplink's estimate (datagrams with
    // feedback) rather than from nothing or the server's word alone.
    bool Estimating() const { return m_on && m_haveEstimate; }
    // True once when the budget moved enough to tell the sources.
    bool TakeBudgetChange(uint32_t* bps);

    // Sound's rate on the wire, as sent lately (bit/s).
    uint32_t SoundBps() const;

    static constexpr uint32_t kStartBps = 600000;
    static constexpr uint32_t kFloorBps = 60000;
    // Pictures never get less than this, even under sound's rate.
    static constexpr uint32_t kPictureFloorBps = 30000;

private:
    void NoteSound(size_t bytes, int64_t nowUs);
    void Recompute(const char* why);

    LogFn m_log;
    bool m_on = false;
    bool m_haveEstimate = false;
    SendLog m_sent;
    ArrivalLog m_arrivals;
    RateEstimator m_estimate{kStartBps, kFloorBps, kStartBps};
    uint32_t m_ceiling = 0;    // pictures' own, 0 unknown
    uint32_t m_serverCap = 0;  // 0: none told
    uint32_t m_budget = 0;     // as last computed
    uint32_t m_told = 0;       // as last handed to the sources
    int64_t m_nextReportUs = 0;
    int64_t m_lastLogUs = 0;
    uint32_t m_logged = 0;  // the estimate last logged
    uint64_t m_resent = 0;  // datagrams sent again since the last log line
    uint64_t m_resendMissed = 0;
    int64_t m_resendLogUs = 0;
    std::vector<std::pair<int64_t, size_t>> m_sound;  // (sent, bytes) over the last second
};

}  // namespace medley
