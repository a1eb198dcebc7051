// Unsigned big integers over GMP, with the operations, text and byte forms
// the RSA code and the file cipher use.
//
// Results are 0 on success unless stated otherwise; -1 reports an operation
// that cannot be done (division by zero, an even modulus). The number taking
// the result is `this`; operands may be `this` itself.
#pragma once

#include <gmp.h>

#include <cstdint>

// Progress report of the prime search: '.' for a candidate that failed, '/'
// for a new sieve window, '*' between test rounds. A negative return stops
// the search and becomes its result.
using PrimeProgressFn = int (*)(void* arg, int ch);

class CBigNumber {
public:
    CBigNumber();
    explicit CBigNumber(uint32_t value);
    CBigNumber(const CBigNumber& other);
    CBigNumber& operator=(const CBigNumber& other);
    CBigNumber& operator=(uint32_t value);
    virtual ~CBigNumber();

    // ---- set and copy
    int SetWord(uint32_t value);
    int Copy(const CBigNumber& source);

    // ---- small operands (in place)
    int AddWord(uint32_t w);
    // 1 when the result went below zero; the number then holds |this - w|.
    int SubWord(uint32_t w);
    int MulWord(uint32_t w);
    // Remainder of the division by w (0 for w == 0); the number is unchanged.
    uint32_t ModWord(uint32_t w) const;
    // this += / -= w * factor. SubWordTimes returns 1 when the result went
    // below zero and leaves the absolute difference.
    int AddWordTimes(uint32_t w, uint32_t factor);
    int SubWordTimes(uint32_t w, uint32_t factor);

    // ---- arithmetic
    int Add(const CBigNumber& a, const CBigNumber& b);
    // 1 when a < b; the number then holds b - a.
    int Sub(const CBigNumber& a, const CBigNumber& b);
    int Mul(const CBigNumber& a, const CBigNumber& b);
    int Square(const CBigNumber& a);
    // this := a / b, remainder := a mod b.
    int DivMod(const CBigNumber& a, const CBigNumber& b, CBigNumber& remainder);
    int Mod(const CBigNumber& a, const CBigNumber& m);

    // ---- comparison (-1, 0, 1)
    int Compare(const CBigNumber& other) const;
    int CompareWord(uint32_t w) const;
    bool operator==(uint32_t w) const { return CompareWord(w) == 0; }
    bool operator!=(uint32_t w) const { return CompareWord(w) != 0; }

    // ---- bits
    unsigned Bits() const;     // 0 for zero
    uint32_t LowWord() const;  // 0 for zero
    int ShiftLeft(unsigned bits);
    int ShiftRight(unsigned bits);
    // Shifts right until odd and returns the shift count (0 for zero).
    unsigned MakeOdd();

    // ---- number theory
    int Gcd(const CBigNumber& a, const CBigNumber& b);
    // this := a^-1 mod m. 0 when found; 1 when there is none (the number is
    // then unchanged).
    int Inverse(const CBigNumber& a, const CBigNumber& m);
    // The modulus must be odd and non-zero, else -1.
    int ExpMod(const CBigNumber& base, const CBigNumber& exponent, const CBigNumber& modulus);
    int DoubleExpMod(const CBigNumber& a, const CBigNumber& b, const CBigNumber& c, const CBigNumber& d,
                     const CBigNumber& modulus);
    int TwoExpMod(const CBigNumber& exponent, const CBigNumber& modulus);

    // ---- bytes
    // A run of `length` bytes whose least significant one sits `offset` bytes
    // above the number's least significant end; Big forms run most
    // significant first, Little forms least significant first.
    int InsertBigBytes(const unsigned char* bytes, unsigned length, unsigned offset);
    void ExtractBigBytes(unsigned char* bytes, unsigned length, unsigned offset) const;
    int InsertLittleBytes(const unsigned char* bytes, unsigned length, unsigned offset);
    void ExtractLittleBytes(unsigned char* bytes, unsigned length, unsigned offset) const;
    // Little-endian byte strings. ToBytes fills the whole buffer (zeros above
    // the number) and returns 1, or 0 when the buffer is shorter than
    // (Bits + 7) / 8, reported through *needed when given.
    int FromBytes(const unsigned char* bytes, unsigned length);
    int ToBytes(unsigned char* buffer, unsigned size, unsigned* needed = nullptr) const;

    // ---- text
    // Digits up to the NUL; 1 on success, 0 at the first other character
    // (the digits before it stay read) or for a null text.
    int FromDecimalString(const char* text);
    int FromHexString(const char* text);
    // Most significant digit first, upper-case, no leading zeros ("0" for
    // zero); 1 on success, 0 when the digits and the NUL do not fit.
    int ToDecimalString(char* buffer, unsigned size) const;
    int ToHexString(char* buffer, unsigned size) const;
    // Groups "\xHH" per byte, least significant byte first. FromEscapedHex
    // accepts 'x' or 'X' and returns 0 unless the length is a multiple of
    // four and every group is well formed; ToEscapedHex returns 0 when fewer
    // than six bytes of buffer remain for the next group.
    int FromEscapedHex(const char* text);
    int ToEscapedHex(char* buffer, unsigned size) const;

    // ---- primes
    // Moves the number to the first probable prime at or above it (odd,
    // sieved by the odd primes below 65536, and for each exponent c of the
    // zero-terminated list not 1 modulo c). Non-negative on success, -1 on
    // error, or the negative value `progress` returned.
    int PrimeGen(PrimeProgressFn progress, void* arg, const uint32_t* exponents);
    // The same search among this + k * step.
    int PrimeGenStepped(const CBigNumber& step, PrimeProgressFn progress, void* arg, const uint32_t* exponents);
    // Strong probable-prime test to the bases 2, 3, 5, 7, 11, 13, 17: 0 when
    // all pass, the number of the round that proved the number composite, or
    // negative when `progress` stopped it.
    int PrimeTest(PrimeProgressFn progress, void* arg) const;

    mpz_srcptr Value() const { return m_value; }
    mpz_ptr Value() { return m_value; }

private:
    mpz_t m_value;
};
