// RSA key, prime generation and the padded block operations of the file
// cipher.
//
// Block of k bytes (k = byte length of n), most significant first:
//   0x00, type, length low byte, length high byte, padding, 0x00, message
// Type 2 pads with 0xFF bytes, type 1 with non-zero random bytes; the
// message of L bytes needs L + 5 <= k.
#pragma once

#include <cstdint>

#include "base/bignumber.h"

namespace GRAINLIB {

class CRandomGenerator;

class CRSA {
public:
    static constexpr int kErrorShortBuffer = -2;
    static constexpr int kErrorBlockType = -3;

    CRSA();
    virtual ~CRSA();

    CRSA(const CRSA&) = delete;
    CRSA& operator=(const CRSA&) = delete;

    // Not owned; key generation draws from it.
    void SetRandomGenerator(CRandomGenerator* generator) { m_random = generator; }
    CRandomGenerator* RandomGenerator() const { return m_random; }

    // e := exponent; p and q := primes of bits / 2 and (bits + 1) / 2 bits.
    // 1 on success; 0 with *error = -1 on failure.
    int GeneratePrimes(unsigned bits, uint32_t exponent, PrimeProgressFn progress, void* arg, int* error);
    // e := exponent; n, d and u from p and q. 1, or 0 with *error = -1.
    int MakeKeyFromPrimes(uint32_t exponent, int* error);

    // Type-2 block raised to d (the key wrap). 0 or negative.
    int PrivateEncrypt(CBigNumber& result, const unsigned char* message, unsigned length);
    // number^e opened as a type-2 block into `buffer` with a NUL after the
    // message: the message length, kErrorBlockType, kErrorShortBuffer or -1.
    int PublicDecrypt(unsigned char* buffer, unsigned size, const CBigNumber& number);
    // The other pairing: type-1 block raised to e, opened after the private
    // operation (through the primes when they are known).
    int PublicEncrypt(CBigNumber& result, const unsigned char* message, unsigned length);
    int PrivateDecrypt(unsigned char* buffer, unsigned size, const CBigNumber& number);

    // Raw operations on big-endian byte strings, no block: the result is
    // written as exactly ModulusBytes() bytes. Returns that count, or -1 (no
    // key, input not below n, output too small).
    int PrivateRaw(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned outSize);
    int PublicRaw(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned outSize);

    unsigned ModulusBytes() const { return (m_n.Bits() + 7) / 8; }

    CBigNumber& p() { return m_p; }
    CBigNumber& q() { return m_q; }
    CBigNumber& e() { return m_e; }
    CBigNumber& u() { return m_u; }
    CBigNumber& n() { return m_n; }
    CBigNumber& d() { return m_d; }
    const CBigNumber& p() const { return m_p; }
    const CBigNumber& q() const { return m_q; }
    const CBigNumber& e() const { return m_e; }
    const CBigNumber& u() const { return m_u; }
    const CBigNumber& n() const { return m_n; }
    const CBigNumber& d() const { return m_d; }

private:
    int Raw(const CBigNumber& exponent, const unsigned char* in, unsigned inLength, unsigned char* out,
            unsigned outSize);

    CBigNumber m_p;
    CBigNumber m_q;
    CBigNumber m_e;
    CBigNumber m_u;
    CBigNumber m_n;
    CBigNumber m_d;
    CRandomGenerator* m_random = nullptr;
};

}  // namespace GRAINLIB
