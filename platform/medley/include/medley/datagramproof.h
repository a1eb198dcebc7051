// Proof that an address speaks for a session: the server sends a fresh
// random challenge ("UDPC") to an address a datagram hello came from, and
// only an answer ("UDPA") from there carrying HMAC-SHA-256 of the token and
// the challenge under the session key moves the session's media to it. The
// token rides in every datagram in clear; the key only crossed the stream
// connection, in the offer.
//
// Header-only (links Nettle); any thread.
#pragma once

#include <nettle/hmac.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "medley/mediadatagram.h"
#include "medley/mediaframe.h"

namespace medley {

using DatagramKey = std::array<uint8_t, kDatagramKeySize>;
using DatagramChallenge = std::array<uint8_t, kDatagramChallengeSize>;
using DatagramProof = std::array<uint8_t, kDatagramProofSize>;

inline DatagramProof ProveDatagramAddress(const DatagramKey& key, const DatagramToken& token,
                                          const DatagramChallenge& challenge) {
    static const char kLabel[] = "VLMF datagram address";
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key.size(), key.data());
    hmac_sha256_update(&ctx, sizeof kLabel - 1, reinterpret_cast<const uint8_t*>(kLabel));
    hmac_sha256_update(&ctx, token.size(), token.data());
    hmac_sha256_update(&ctx, challenge.size(), challenge.data());
    DatagramProof proof;
    hmac_sha256_digest(&ctx, proof.size(), proof.data());
    return proof;
}

// Compares in the same time whatever the bytes.
template <size_t N>
bool SameSecret(const std::array<uint8_t, N>& a, const std::array<uint8_t, N>& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < N; ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

inline std::string EncodeDatagramChallenge(uint32_t user, const DatagramChallenge& challenge) {
    MediaFrameHead head;
    head.user = user;
    head.fourcc = kFourCCDatagramChallenge;
    return EncodeMediaFrame(head, challenge.data(), challenge.size());
}

// The answer to a challenge's payload: the challenge again and its proof.
inline std::string EncodeDatagramAnswer(uint32_t user, const DatagramKey& key, const DatagramToken& token,
                                        const uint8_t* challengePayload) {
    DatagramChallenge challenge;
    std::copy(challengePayload, challengePayload + challenge.size(), challenge.begin());
    const DatagramProof proof = ProveDatagramAddress(key, token, challenge);
    uint8_t payload[kDatagramChallengeSize + kDatagramProofSize];
    std::copy(challenge.begin(), challenge.end(), payload);
    std::copy(proof.begin(), proof.end(), payload + kDatagramChallengeSize);
    MediaFrameHead head;
    head.user = user;
    head.fourcc = kFourCCDatagramAnswer;
    return EncodeMediaFrame(head, payload, sizeof payload);
}

// Whether an answer's payload proves the session for this challenge.
inline bool AnswerProves(const DatagramKey& key, const DatagramToken& token, const DatagramChallenge& challenge,
                         const uint8_t* answerPayload) {
    DatagramChallenge echoed;
    DatagramProof proof;
    std::copy(answerPayload, answerPayload + echoed.size(), echoed.begin());
    std::copy(answerPayload + echoed.size(), answerPayload + echoed.size() + proof.size(), proof.begin());
    return SameSecret(echoed, challenge) && SameSecret(proof, ProveDatagramAddress(key, token, challenge));
}

}  // namespace medley
