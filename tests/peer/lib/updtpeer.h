// A front server's client-version service on loopback: reads one "UPDT"
// request frame per connection and answers with scripted bytes, sent as the
// given chunks (a short pause between chunks), or closes without an answer.
// Serves from its own thread; every method may be called from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tcplistenpeer.h"

namespace updtpeer {

// "UPDT", the total length (little-endian, head included), then the text.
std::string Frame(const std::string& xml);
// A reply 10010 with the given versions and addresses.
std::string ReplyXml(const std::string& newVersion, const std::string& minVersion,
                     const std::vector<std::string>& downloadUrls, const std::vector<std::string>& webServiceUrls);

class UpdtPeer : public peerlib::TcpListenPeer {
public:
    UpdtPeer() = default;
    ~UpdtPeer() override;

    // The answer to every request; no chunks means closing without an answer.
    void SetReply(const std::vector<std::string>& chunks);
    // The request frames received (head included).
    std::vector<std::string> Requests();

private:
    void Serve(int fd) override;

    std::mutex m_lock;
    std::vector<std::string> m_reply;
    std::vector<std::string> m_requests;
};

}  // namespace updtpeer
