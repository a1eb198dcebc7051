/*
 * RSA on top of CBigNumber: prime search, key derivation, padded message blocks and unpadded raw
 * operations. A new key needs GeneratePrimes, which sets the primes and e, and then
 * MakeKeyFromPrimes, which derives d, u and n. Messages sealed with the public key travel in type
 * 1 blocks with random padding, those sealed with the private key in type 2 blocks filled with
 * 0xFF. Sealing builds a block and raises it to an exponent; opening reverses the power and checks
 * the block.
 */
#include "base/rsa.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/randomgenerator.h"

namespace GRAINLIB {

namespace {

constexpr unsigned kBlockOverhead = 5;  // 0x00, type, two length bytes, separator
constexpr unsigned char kPrimePattern = 0xC0;
constexpr int kMaxDraws = 1000;

// Builds the k-byte block of a message (see rsa.h) as a number.
int BuildBlock(CBigNumber& block, unsigned k, int type, const unsigned char* message, unsigned length,
               CRandomGenerator* random) {
    if (length + kBlockOverhead > k || length > 0xFFFF || (message == nullptr && length > 0)) {
        return -1;
    }
    // The 0xFF fill already is the padding of a type 2 block; type 1 overwrites it below.
    std::vector<unsigned char> bytes(k, 0xFF);
    // k is the byte length of n, whose top byte is not zero, so a leading zero byte keeps the
    // block below n. A larger value could not be recovered after the reduction modulo n.
    bytes[0] = 0x00;
    bytes[1] = static_cast<unsigned char>(type);
    bytes[2] = static_cast<unsigned char>(length & 0xFF);
    bytes[3] = static_cast<unsigned char>(length >> 8);
    // For k = 128 and length = 16 this is 111: padding fills 4 to 110 and the message 112 to 127.
    // The longest message for that k is 123 bytes.
    const unsigned padEnd = k - length - 1;  // the separator's index
    if (type == 1) {
        for (unsigned i = 4; i < padEnd; ++i) {
            unsigned char b = 0;
            if (random != nullptr) {
                random->GetBytes(&b, 1);
            } else {
                b = static_cast<unsigned char>(std::rand());
            }
            // Padding bytes must not be zero. A pool never stirred holds only
            // zeros, so drawing again until a non-zero byte came would never end.
            if (b == 0) b = static_cast<unsigned char>(1 + std::rand() % 255);
            bytes[i] = b;
        }
    }
    bytes[padEnd] = 0x00;
    if (length > 0) std::memcpy(bytes.data() + padEnd + 1, message, length);
    const int rc = block.InsertBigBytes(bytes.data(), k, 0);
    // The buffer holds the plain message, so it is cleared before the memory is released.
    std::memset(bytes.data(), 0, bytes.size());
    return rc;
}

// Opens a block: only the type and the length are checked.
int OpenBlock(const CBigNumber& block, unsigned k, int type, unsigned char* buffer, unsigned size) {
    // At least 5 bytes are needed before the header can be read.
    if (k < kBlockOverhead || buffer == nullptr) return -1;
    std::vector<unsigned char> bytes(k);
    block.ExtractBigBytes(bytes.data(), k, 0);
    int result;
    const unsigned length = bytes[2] | static_cast<unsigned>(bytes[3]) << 8;
    if (bytes[1] != type) {
        result = CRSA::kErrorBlockType;
    } else if (size == 0 || length > size - 1) {
        result = CRSA::kErrorShortBuffer;
    } else if (length + kBlockOverhead > k) {
        result = CRSA::kErrorBlockType;
    } else {
        std::memcpy(buffer, bytes.data() + (k - length), length);
        buffer[length] = '\0';
        result = static_cast<int>(length);
    }
    std::memset(bytes.data(), 0, bytes.size());
    return result;
}

// The block of a message raised to the exponent modulo n; -1 without the
// exponent or when the message does not fit.
int SealBlock(CBigNumber& result, int type, const CBigNumber& exponent, const CBigNumber& n,
              const unsigned char* message, unsigned length, CRandomGenerator* random) {
    CBigNumber block;
    if (BuildBlock(block, (n.Bits() + 7) / 8, type, message, length, random) != 0) return -1;
    if (exponent == 0) return -1;
    return result.ExpMod(block, exponent, n);
}

}  // namespace

CRSA::CRSA() = default;

CRSA::~CRSA() = default;

// Fills m_p, m_q and m_e only; d, u and n still have to come from MakeKeyFromPrimes. Returns 1, or
// 0 with *error set to -1 when there is no random source, an argument is too small or a search
// fails.
int CRSA::GeneratePrimes(unsigned bits, uint32_t exponent, PrimeProgressFn progress, void* arg, int* error) {
    auto fail = [error] {
        if (error != nullptr) *error = -1;
        return 0;
    };
    if (m_random == nullptr || bits < 16 || exponent < 3) return fail();
    m_e.SetWord(exponent);
    const uint32_t exponents[] = {exponent, 0};

    // Setting the two top bits of both starting values gives the product its full size: for bits =
    // 1024 each is at least 3 * 2^510, so their product is at least 9 * 2^1020, above 2^1023.
    if (m_random->GetRandomNumber(m_p, bits / 2, kPrimePattern, 1) != 0) return fail();
    if (m_p.PrimeGen(progress, arg, exponents) < 0) return fail();

    // Rounds up so that the two sizes add to bits when it is odd: 1023 splits into 511 and 512.
    const unsigned qBits = (bits + 1) / 2;
    CBigNumber distance;
    // A pool that was never stirred gives the same number every time; give
    // up then instead of drawing forever.
    int draws = 0;
    do {
        if (++draws > kMaxDraws || m_random->GetRandomNumber(m_q, qBits, kPrimePattern, 1) != 0) return fail();
        distance.Sub(m_q, m_p);
    } while (distance.Bits() + 5 < bits / 2);
    if (m_q.PrimeGen(progress, arg, exponents) < 0) return fail();
    return 1;
}

int CRSA::MakeKeyFromPrimes(uint32_t exponent, int* error) {
    auto fail = [error] {
        if (error != nullptr) *error = -1;
        return 0;
    };
    if (m_random != nullptr) {
        for (int i = 0; i < 5; ++i) {
            // rand() gives fewer than 32 bits, so each stir value is put together from two draws.
            const uint32_t hi = static_cast<uint32_t>(std::rand()) & 0xFFFF;
            const uint32_t lo = static_cast<uint32_t>(std::rand()) & 0xFFFF;
            m_random->Stir(hi << 16 | lo);
        }
    }
    m_e.SetWord(exponent);
    // Equal primes must be refused: one has no inverse modulo the other, and u could not exist.
    if (m_p.CompareWord(3) < 0 || m_q.CompareWord(3) < 0 || m_p.Compare(m_q) == 0) return fail();

    // u is the inverse of the smaller prime modulo the larger. PrivateDecrypt orders the primes by
    // the same test, so the two must stay in step.
    const bool pSmaller = m_p.Compare(m_q) < 0;
    const CBigNumber& smaller = pSmaller ? m_p : m_q;
    const CBigNumber& larger = pSmaller ? m_q : m_p;

    CBigNumber pm1(smaller);
    CBigNumber qm1(larger);
    pm1.SubWord(1);
    qm1.SubWord(1);
    CBigNumber g;
    g.Gcd(pm1, qm1);
    CBigNumber lcm;
    CBigNumber rest;
    // Dividing before multiplying gives the least common multiple of p-1 and q-1. For p = 5 and q
    // = 11: g = 2, 4 / 2 = 2, and 2 * 10 = 20.
    if (lcm.DivMod(pm1, g, rest) != 0) return fail();
    lcm.Mul(lcm, qm1);

    CBigNumber d;
    // Fails when e shares a factor with the multiple. With e = 3 and 20, d is 7, since 21 mod 20 =
    // 1.
    if (d.Inverse(m_e, lcm) != 0) return fail();
    CBigNumber u;
    if (u.Inverse(smaller, larger) != 0) return fail();
    CBigNumber n;
    n.Mul(smaller, larger);
    // Stored only once every step has succeeded, so a failure keeps the former d, u and n.
    m_d = d;
    m_u = u;
    m_n = n;
    return 1;
}

int CRSA::PrivateEncrypt(CBigNumber& result, const unsigned char* message, unsigned length) {
    return SealBlock(result, 2, m_d, m_n, message, length, m_random);
}

int CRSA::PublicDecrypt(unsigned char* buffer, unsigned size, const CBigNumber& number) {
    CBigNumber block;
    if (m_e == 0 || block.ExpMod(number, m_e, m_n) != 0) return -1;
    return OpenBlock(block, ModulusBytes(), 2, buffer, size);
}

int CRSA::PublicEncrypt(CBigNumber& result, const unsigned char* message, unsigned length) {
    return SealBlock(result, 1, m_e, m_n, message, length, m_random);
}

int CRSA::PrivateDecrypt(unsigned char* buffer, unsigned size, const CBigNumber& number) {
    CBigNumber block;
    if (m_d == 0 || m_n.CompareWord(1) <= 0) return -1;
    CBigNumber pq;
    pq.Mul(m_p, m_q);
    // The shortcut needs primes that belong to this n and a known u; a key with only d and n takes
    // the plain power below. Two half-size powers cost less than one full-size power.
    if (pq.Compare(m_n) == 0 && m_u != 0) {
        // Chinese remainder form: P is the smaller prime, u = P^-1 mod Q.
        const bool pSmaller = m_p.Compare(m_q) < 0;
        const CBigNumber& P = pSmaller ? m_p : m_q;
        const CBigNumber& Q = pSmaller ? m_q : m_p;
        CBigNumber dP, dQ, mP, mQ, h;
        CBigNumber pm1(P), qm1(Q);
        pm1.SubWord(1);
        qm1.SubWord(1);
        dP.Mod(m_d, pm1);
        dQ.Mod(m_d, qm1);
        mP.Mod(number, P);
        mQ.Mod(number, Q);
        if (mP.ExpMod(mP, dP, P) != 0 || mQ.ExpMod(mQ, dQ, Q) != 0) return -1;
        // h = u * (mQ - mP) mod Q, kept non-negative.
        CBigNumber mPmodQ;
        mPmodQ.Mod(mP, Q);
        // A result of 1 means the difference was negative and h holds its size, so Q - h is the
        // same value modulo Q: 3 - 5 with Q = 11 gives 2, then 9.
        if (h.Sub(mQ, mPmodQ) == 1) {
            h.Sub(Q, h);
        }
        h.Mul(h, m_u);
        h.Mod(h, Q);
        // Joins the two halves. With primes 5 and 11, d = 7, u = 9 and number 17: mP = 3, mQ = 8,
        // h = 9 * 5 mod 11 = 1, and the block is 1 * 5 + 3 = 8. Indeed 8^3 mod 55 = 17.
        block.Mul(h, P);
        block.Add(block, mP);
    } else if (block.ExpMod(number, m_d, m_n) != 0) {
        return -1;
    }
    return OpenBlock(block, ModulusBytes(), 1, buffer, size);
}

// Applies the exponent without any block layout. The input is a big-endian number that must be
// below n, and the output is exactly k bytes with leading zeros kept, so out must hold that many.
// Returns k, or -1.
int CRSA::Raw(const CBigNumber& exponent, const unsigned char* in, unsigned inLength, unsigned char* out,
              unsigned outSize) {
    const unsigned k = ModulusBytes();
    if (exponent == 0 || k == 0 || out == nullptr || outSize < k || (in == nullptr && inLength > 0)) return -1;
    CBigNumber value;
    if (inLength > 0) value.InsertBigBytes(in, inLength, 0);
    if (value.Compare(m_n) >= 0) return -1;
    if (value.ExpMod(value, exponent, m_n) != 0) return -1;
    value.ExtractBigBytes(out, k, 0);
    return static_cast<int>(k);
}

int CRSA::PrivateRaw(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned outSize) {
    return Raw(m_d, in, inLength, out, outSize);
}

int CRSA::PublicRaw(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned outSize) {
    return Raw(m_e, in, inLength, out, outSize);
}

}  // namespace GRAINLIB
