// Runs every session-packet reader over one received packet, as the receive
// paths do, including the payload decryption of data packets of every session
// type and security kind into a buffer as large as the packet.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sessionpacket.h"
#include "sessionsecurity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized copy, so that reading past the packet is caught.
    std::vector<BYTE> packet(data, data + size);
    const BYTE* p = packet.empty() ? nullptr : packet.data();
    const DWORD n = static_cast<DWORD>(size);

    SessionPacketHead head;
    ParsePacketHead(p, n, &head);

    SessionRequestPacket request;
    if (ParseSessionRequest(p, n, &request)) {
        unsigned sum = 0;
        for (BYTE i = 0; i < request.offerCount; ++i) {
            sum += request.offers[i];
        }
        if (!IsValidSecurityKind(request.sessionType) && sum == 0xFFFFFFFFu) {
            abort();  // keeps the reads above
        }
    }
    SessionResponsePacket response;
    ParseSessionResponse(p, n, &response);
    ReconnectRequestPacket reconnect;
    ParseReconnectRequest(p, n, &reconnect);
    AckPacket ack;
    ParseAckPacket(p, n, &ack);
    PingPacket ping;
    ParsePingPacket(p, n, &ping);

    for (BYTE sessionType = 0; sessionType < 3; ++sessionType) {
        SessionDataPacket dataPacket;
        if (!ParseSessionData(p, n, sessionType, &dataPacket)) {
            continue;
        }
        if (dataPacket.payload + dataPacket.payloadLength != p + n) {
            abort();
        }
        for (BYTE kind = 0; kind < 3; ++kind) {
            std::vector<BYTE> plain(size);
            DWORD used = 0;
            if (GetSessionSecurity(kind)->Decrypt(dataPacket.payload, dataPacket.payloadLength, nullptr,
                                                  plain.empty() ? nullptr : plain.data(),
                                                  static_cast<DWORD>(plain.size()), &used) &&
                used > dataPacket.payloadLength) {
                abort();  // the plain text never outgrows what was received
            }
        }
    }
    return 0;
}
