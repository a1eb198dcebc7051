/*
 * Runs the AES-ECB, XOR and copying session ciphers through Encrypt and Decrypt and compares
 * output bytes, reported sizes and refusals with worked-out values. The cipher tests build their
 * own objects and feed them bytes from FromHex or Counting; TraceCapture is added where the trace
 * of a refusal matters. The SessionSecurityShared tests use the objects handed out by
 * GetSessionSecurity instead. Those are common to the whole process, so the test that configures
 * another mask and key puts the defaults back before it ends.
 */
#include "sessionsecurity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvtrace.h"
#include "linkbytes.h"
#include "sessionsecurityaesecb.h"
#include "sessionsecuritynone.h"
#include "sessionsecurityxor.h"

namespace {

Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on, with byte 37 wrapping from 260 to 4. As 7 is
// odd, the pattern repeats only after 256 bytes, so a shifted byte or a swapped neighbouring block
// fails the comparison.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i * 7 + 1);
    return b;
}

// A valid pointer also for an empty buffer: the ciphers refuse null.
const BYTE* Ptr(const Bytes& b) {
    static const BYTE kNothing = 0;
    return b.empty() ? &kNothing : b.data();
}

// Collects the trace records written while it lives.
struct TraceCapture {
    struct Record {
        int level;
        std::string source;
        std::string text;
    };
    std::vector<Record> records;
    TraceCapture() {
        // The sink holds this, so the object must stay at its address while the sink is set; the
        // destructor takes the sink away before records is destroyed.
        kvlink::SetTraceSink([this](int level, const char* source, const std::string& text) {
            records.push_back({level, source, text});
        });
    }
    // Sets no sink rather than the previous one, so captures cannot be nested.
    ~TraceCapture() { kvlink::SetTraceSink(nullptr); }
};

const BYTE kFipsKey[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                           0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

struct AesVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix A.1 and C.1.
const AesVector kFipsVectors[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
};

TEST(SessionSecurityAes, FipsVectorsThroughTheWrapper) {
    for (const auto& v : kFipsVectors) {
        const Bytes keyBytes = FromHex(v.key);
        BYTE key[16];
        std::copy(keyBytes.begin(), keyBytes.end(), key);
        CSessionSecurityAesEcb aes(key);
        const Bytes plain = FromHex(v.plain);

        Bytes out(17);
        DWORD used = 0;
        ASSERT_TRUE(aes.Encrypt(plain.data(), 16, nullptr, out.data(), 17, &used));
        EXPECT_EQ(used, 17u);
        EXPECT_EQ(out[0], 0);  // 16 mod 16
        EXPECT_EQ(Bytes(out.begin() + 1, out.end()), FromHex(v.cipher)) << v.key;

        Bytes back(16);
        ASSERT_TRUE(aes.Decrypt(out.data(), 17, nullptr, back.data(), 16, &used));
        EXPECT_EQ(used, 16u);
        EXPECT_EQ(back, plain);
    }
}

// The wire form is one length byte, plain % 16, followed by the plaintext in whole 16-byte blocks.
// For 1000 bytes that is 63 blocks, so 1 + 1008 = 1009, with 8 bytes used in the last block.
// Length byte 0 means a full last block, or an empty message when no block follows.
TEST(SessionSecurityAes, LengthByteAndZeroPadding) {
    CSessionSecurityAesEcb aes(kFipsKey);
    struct Case {
        DWORD plain;
        DWORD wire;
        BYTE lengthByte;
    };
    const Case cases[] = {{0, 1, 0},   {1, 17, 1},  {10, 17, 10}, {15, 17, 15},   {16, 17, 0},
                          {17, 33, 1}, {32, 33, 0}, {33, 49, 1},  {1000, 1009, 8}};
    for (const auto& c : cases) {
        const Bytes plain = Counting(c.plain);
        // The five spare bytes are offered to Encrypt as room, so only its own arithmetic keeps it
        // from writing them; the first one is checked below.
        Bytes wire(c.wire + 5, 0xEE);
        DWORD used = 0;
        ASSERT_TRUE(aes.Encrypt(Ptr(plain), c.plain, nullptr, wire.data(), static_cast<DWORD>(wire.size()), &used))
            << c.plain;
        EXPECT_EQ(used, c.wire) << c.plain;
        EXPECT_EQ(CSessionSecurityAesEcb::EncryptedSize(c.plain), c.wire);
        EXPECT_EQ(wire[0], c.lengthByte) << c.plain;
        EXPECT_EQ(wire[c.wire], 0xEE) << "wrote past the blocks for " << c.plain;

        Bytes back(c.wire);
        ASSERT_TRUE(aes.Decrypt(wire.data(), c.wire, nullptr, back.data(), c.wire - 1, &used)) << c.plain;
        EXPECT_EQ(used, c.plain);
        EXPECT_EQ(Bytes(back.begin(), back.begin() + used), plain);

        if (c.plain % 16 != 0) {
            // Claiming a whole last block shows the padding: zeros.
            wire[0] = 0;
            ASSERT_TRUE(aes.Decrypt(wire.data(), c.wire, nullptr, back.data(), c.wire - 1, &used));
            ASSERT_EQ(used, c.wire - 1);
            // The length byte lies outside the enciphered blocks, so changing it leaves them
            // decipherable. For 10 bytes, 16 now come back and bytes 10 to 15 must be zero.
            for (DWORD i = c.plain; i < used; ++i) EXPECT_EQ(back[i], 0) << c.plain << " at " << i;
        }
    }
}

TEST(SessionSecurityAes, EncryptRefusesTooSmallOutput) {
    CSessionSecurityAesEcb aes(kFipsKey);
    TraceCapture trace;
    const Bytes plain = Counting(16);
    Bytes out(16);
    DWORD used = 0;
    EXPECT_FALSE(aes.Encrypt(plain.data(), 16, nullptr, out.data(), 16, &used));
    EXPECT_EQ(used, 17u);  // tells the caller what it needs
    ASSERT_EQ(trace.records.size(), 1u);
    EXPECT_EQ(trace.records[0].level, 3);
    EXPECT_EQ(trace.records[0].source, "sessionmanager/sessionsecurity");
    EXPECT_EQ(trace.records[0].text, "AES-ECB: dwOutLen = 16 is less than dwOutUsed = 17.\n");
}

TEST(SessionSecurityAes, DecryptUsesTheLengthByte) {
    CSessionSecurityAesEcb aes(kFipsKey);
    Bytes wire(17, 0x33);
    wire[0] = 5;
    Bytes out(16);
    DWORD used = 0;
    ASSERT_TRUE(aes.Decrypt(wire.data(), 17, nullptr, out.data(), 16, &used));
    EXPECT_EQ(used, 5u);
}

// Length bytes and sizes a conforming peer never sends must not make the
// reader take more bytes than were deciphered.
TEST(SessionSecurityAes, DecryptRejectsInconsistentInput) {
    CSessionSecurityAesEcb aes(kFipsKey);
    Bytes out(64, 0);
    DWORD used = 0xDEAD;
    struct Case {
        Bytes wire;
        bool ok;
        DWORD plain;
    };
    Bytes seventeen(17, 0x21);
    // A length byte is a remainder modulo 16, so 16 itself is out of range and refused although a
    // whole block follows.
    seventeen[0] = 16;
    // Claims 5 bytes with no block to take them from. A lone 0, by contrast, is the wire form of
    // an empty message and is accepted.
    Bytes lonely(1, 5);
    Bytes trailing(20, 0x21);  // one block and 3 stray bytes
    trailing[0] = 0;
    Bytes trailingPartial(20, 0x21);
    trailingPartial[0] = 4;
    // Only whole blocks count: 20 bytes are 1 + 16 + 3, the last 3 are ignored, and the length
    // byte then picks 16 or 4 bytes of the block.
    const Case cases[] = {
        {Bytes{}, false, 0}, {seventeen, false, 0}, {lonely, false, 0},
        {Bytes{0}, true, 0}, {trailing, true, 16},  {trailingPartial, true, 4},
    };
    for (const auto& c : cases) {
        const BYTE dummy = 0;
        const BYTE* in = c.wire.empty() ? &dummy : c.wire.data();
        // Set anew for each case, so a count left by the previous one cannot pass for this one's.
        used = 0xDEAD;
        EXPECT_EQ(aes.Decrypt(in, static_cast<DWORD>(c.wire.size()), nullptr, out.data(), 64, &used), c.ok)
            << c.wire.size();
        if (c.ok) {
            EXPECT_EQ(used, c.plain) << c.wire.size();
        }
    }
}

TEST(SessionSecurityAes, DecryptRefusesSmallOutputAndNullPointers) {
    CSessionSecurityAesEcb aes(kFipsKey);
    TraceCapture trace;
    // Length byte 0 with two blocks means 32 bytes of plaintext, one more than out can take.
    Bytes wire(33, 0);
    Bytes out(31);
    DWORD used = 0;
    EXPECT_FALSE(aes.Decrypt(wire.data(), 33, nullptr, out.data(), 31, &used));
    EXPECT_FALSE(aes.Decrypt(nullptr, 33, nullptr, out.data(), 31, &used));
    EXPECT_FALSE(aes.Encrypt(wire.data(), 3, nullptr, nullptr, 31, &used));
    ASSERT_EQ(trace.records.size(), 3u);
    EXPECT_EQ(trace.records[0].text, "AES-ECB: dwOutLen = 31 is too little, dwInLen = 33.\n");
    for (const auto& r : trace.records) EXPECT_EQ(r.level, 4);
}

// Lengths 0 to 11 give zero, one and two whole words, each with a tail of 0 to 3 bytes. With 7
// bytes, bytes 0 to 3 are masked and 4 to 6 pass unchanged.
TEST(SessionSecurityXor, WholeWordsMaskedInBigEndianOrderTailKept) {
    CSessionSecurityXor x(0x11223344u);
    for (DWORD len = 0; len <= 11; ++len) {
        const Bytes plain = Counting(len);
        Bytes out(len + 1, 0xEE);
        DWORD inUsed = 0, outUsed = 0;
        ASSERT_TRUE(x.Encrypt(Ptr(plain), len, &inUsed, out.data(), len, &outUsed));
        EXPECT_EQ(inUsed, len);
        EXPECT_EQ(outUsed, len);
        const BYTE mask[4] = {0x11, 0x22, 0x33, 0x44};
        for (DWORD i = 0; i < len; ++i) {
            const BYTE expected = i < len / 4 * 4 ? static_cast<BYTE>(plain[i] ^ mask[i % 4]) : plain[i];
            EXPECT_EQ(out[i], expected) << "len " << len << " byte " << i;
        }
        EXPECT_EQ(out[len], 0xEE);
        Bytes back(len);
        // An empty vector may give a null pointer, which the cipher refuses, so length 0 borrows
        // out.
        ASSERT_TRUE(x.Decrypt(out.data(), len, nullptr, back.empty() ? out.data() : back.data(), len, nullptr));
        EXPECT_EQ(back, plain);
    }
}

TEST(SessionSecurityXor, InPlaceAndRefusals) {
    CSessionSecurityXor x(0xA5A5A5A5u);
    Bytes data = {1, 2, 3, 4, 5, 6};
    // Input and output may be the same buffer. 1 ^ 0xA5 is 0xA4, and the two bytes after the whole
    // word stay 5 and 6. Null count pointers are allowed.
    ASSERT_TRUE(x.Encrypt(data.data(), 6, nullptr, data.data(), 6, nullptr));
    EXPECT_EQ(data, (Bytes{0xA4, 0xA7, 0xA6, 0xA1, 5, 6}));
    Bytes out(5);
    EXPECT_FALSE(x.Encrypt(data.data(), 6, nullptr, out.data(), 5, nullptr));
    EXPECT_FALSE(x.Encrypt(nullptr, 6, nullptr, out.data(), 6, nullptr));
    EXPECT_FALSE(x.Decrypt(data.data(), 6, nullptr, nullptr, 6, nullptr));
}

TEST(SessionSecurityNone, CopiesAndRefusesShortOutput) {
    CSessionSecurityNone none;
    const Bytes plain = Counting(9);
    Bytes out(9);
    DWORD inUsed = 0, outUsed = 0;
    ASSERT_TRUE(none.Encrypt(plain.data(), 9, &inUsed, out.data(), 9, &outUsed));
    EXPECT_EQ(out, plain);
    EXPECT_EQ(inUsed, 9u);
    EXPECT_EQ(outUsed, 9u);
    EXPECT_FALSE(none.Decrypt(plain.data(), 9, nullptr, out.data(), 8, nullptr));
    EXPECT_FALSE(none.Decrypt(nullptr, 9, nullptr, out.data(), 9, nullptr));
}

// Kinds 0, 1 and 2 each map to one object whose GetType gives the kind back, and repeated calls
// must return the same pointer.
TEST(SessionSecurityShared, OneObjectPerKind) {
    for (BYTE kind = 0; kind < 3; ++kind) {
        ISessionSecurity* s = GetSessionSecurity(kind);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetType(), kind);
        EXPECT_EQ(GetSessionSecurity(kind), s);
        EXPECT_TRUE(IsValidSecurityKind(kind));
        ReleaseSessionSecurity(s);  // shared: stays alive
        EXPECT_EQ(GetSessionSecurity(kind)->GetType(), kind);
    }
    EXPECT_EQ(GetSessionSecurity(3), nullptr);
    EXPECT_EQ(GetSessionSecurity(255), nullptr);
    EXPECT_FALSE(IsValidSecurityKind(3));
    ReleaseSessionSecurity(nullptr);
}

// The offer is the kinds 0, 1, 2 written one byte each, cut to the room given: room 2 gives 0, 1.
// The returned count is the number of bytes written, and those beyond it keep 0xEE.
TEST(SessionSecurityShared, WriteSecurityOffer) {
    struct Case {
        DWORD room;
        DWORD count;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{8, 3}}) {
        Bytes buf(8, 0xEE);
        EXPECT_EQ(WriteSecurityOffer(buf.data(), c.room), c.count);
        for (DWORD i = 0; i < 8; ++i) EXPECT_EQ(buf[i], i < c.count ? i : 0xEE);
    }
    EXPECT_EQ(WriteSecurityOffer(nullptr, 3), 0u);
}

TEST(SessionSecurityShared, ConfiguredKeyAndMaskReplaceTheDefaults) {
    const Bytes plain = Counting(16);
    Bytes defaultAes(17), defaultXor(16), out(17);
    ASSERT_TRUE(GetSessionSecurity(2)->Encrypt(plain.data(), 16, nullptr, defaultAes.data(), 17, nullptr));
    ASSERT_TRUE(GetSessionSecurity(1)->Encrypt(plain.data(), 16, nullptr, defaultXor.data(), 16, nullptr));

    ConfigureSessionSecurity(0x11223344u, kFipsKey);
    ASSERT_TRUE(GetSessionSecurity(1)->Encrypt(plain.data(), 4, nullptr, out.data(), 4, nullptr));
    EXPECT_EQ(out[0], plain[0] ^ 0x11);
    EXPECT_EQ(out[3], plain[3] ^ 0x44);
    const Bytes fipsPlain = FromHex("00112233445566778899aabbccddeeff");
    ASSERT_TRUE(GetSessionSecurity(2)->Encrypt(fipsPlain.data(), 16, nullptr, out.data(), 17, nullptr));
    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), FromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));

    // Restores process-wide state that other tests may see; the comparisons below show that both
    // key and mask are back.
    ConfigureSessionSecurity(kDefaultSessionXorMask, kDefaultSessionAesKey);
    ASSERT_TRUE(GetSessionSecurity(2)->Encrypt(plain.data(), 16, nullptr, out.data(), 17, nullptr));
    EXPECT_EQ(out, defaultAes);
    ASSERT_TRUE(GetSessionSecurity(1)->Encrypt(plain.data(), 16, nullptr, out.data(), 16, nullptr));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), defaultXor);
}

}  // namespace
