/*
 * Wraps a GMP integer as an unsigned big number that reports through int codes. Arithmetic writes
 * into the object itself and returns 0, with 1 or -1 for special cases, while the text conversions
 * return 1 for success. Subtractions pass through KeepMagnitude, so they leave no negative value
 * behind. Byte windows and escaped text go through a little-endian byte vector, with LittleBytes
 * one way and SetLittleBytes the other. The two prime searches drop candidates with small factors
 * first and hand the rest to PrimeTest through CandidateEndsSearch, which keeps the count of
 * rounds.
 */
#include "base/bignumber.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/textconv.h"

namespace {

constexpr unsigned kSieveCandidates = 16384;  // x, x + 2, ... x + 32766
constexpr uint32_t kSmallPrimeLimit = 65536;
// The order matters: PrimeTest returns the position of the failing base plus one, and treats the
// first entry, 2, apart from the others.
constexpr uint32_t kTestBases[] = {2, 3, 5, 7, 11, 13, 17};

// The odd primes below 65536, crossed out by the odd numbers up to 255.
const std::vector<uint32_t>& SmallOddPrimes() {
    // Built on the first call and then shared, so the returned reference stays valid for later
    // searches.
    static const std::vector<uint32_t> primes = [] {
        std::vector<bool> composite(kSmallPrimeLimit, false);
        // A composite below 65536 has a factor of at most 255, so larger i need not be tried.
        // Crossing out starts at i * i because smaller multiples have a smaller factor, and steps
        // by 2 * i to skip even numbers.
        for (uint32_t i = 3; i <= 255; i += 2) {
            for (uint32_t m = i * i; m < kSmallPrimeLimit; m += 2 * i) {
                composite[m] = true;
            }
        }
        std::vector<uint32_t> list;
        for (uint32_t i = 3; i < kSmallPrimeLimit; i += 2) {
            if (!composite[i]) list.push_back(i);
        }
        return list;
    }();
    return primes;
}

// Reads the longest run of valid digits; 1 when that run is the whole text.
int ReadDigits(mpz_ptr value, const char* text, int base) {
    // Zero is set first, so a null text or one without a leading digit leaves 0. With base 16,
    // "12G4" leaves 0x12 and returns 0; an empty text leaves 0 but returns 1.
    mpz_set_ui(value, 0);
    if (text == nullptr) {
        return 0;
    }
    size_t n = 0;
    while (text[n] != '\0') {
        const int d = HexDigitValue(text[n]);
        // The comparison with base lets one digit function serve both bases: in base 10 a digit
        // worth 10 or more ends the run.
        if (d < 0 || d >= base) break;
        ++n;
    }
    if (n > 0) {
        // mpz_set_str refuses a text with trailing rubbish as a whole, so only the valid run is
        // copied out and passed on.
        mpz_set_str(value, std::string(text, n).c_str(), base);
    }
    return text[n] == '\0' ? 1 : 0;
}

// A base of -16 makes GMP write upper-case digits, but mpz_sizeinbase needs the positive base. The
// size must include the NUL, so 255 as "FF" needs 3 bytes; if it does not fit, the buffer becomes
// an empty string and 0 is returned.
int WriteDigits(mpz_srcptr value, char* buffer, unsigned size, int base) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::vector<char> digits(mpz_sizeinbase(value, base < 0 ? -base : base) + 2);
    mpz_get_str(digits.data(), base, value);
    const size_t len = std::strlen(digits.data());
    if (len + 1 > size) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, digits.data(), len + 1);
    return 1;
}

// Gives the value with the least significant byte first, filled up with zeros to at least minSize
// bytes. GMP counts one binary digit for 0, so even a zero value yields one byte.
std::vector<unsigned char> LittleBytes(mpz_srcptr value, size_t minSize) {
    const size_t count = (mpz_sizeinbase(value, 2) + 7) / 8;
    std::vector<unsigned char> bytes(count > minSize ? count : minSize, 0);
    if (mpz_sgn(value) != 0) {
        size_t written = 0;
        mpz_export(bytes.data(), &written, -1, 1, 0, 0, value);
    }
    return bytes;
}

// Reads bytes in the order LittleBytes writes them; the result is never negative, and high zero
// bytes do not matter.
void SetLittleBytes(mpz_ptr value, const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) {
        mpz_set_ui(value, 0);
    } else {
        mpz_import(value, bytes.size(), -1, 1, 0, 0, bytes.data());
    }
}

// One strong probable-prime round: true when p passes to base a.
bool StrongRound(mpz_srcptr p, mpz_srcptr pMinus1, mpz_srcptr t, unsigned s, uint32_t a) {
    // Expects p - 1 = 2^s * t with t odd. It computes a^t and squares it up to s - 1 times,
    // looking for p - 1. For p = 13, t = 3, s = 2 and a = 2, the first power is 8 and its square
    // 64 leaves 12, which is p - 1, so 13 passes.
    mpz_t y;
    mpz_init(y);
    mpz_set_ui(y, a);
    mpz_powm(y, y, t, p);
    bool pass = mpz_cmp_ui(y, 1) == 0 || mpz_cmp(y, pMinus1) == 0;
    for (unsigned i = 1; i < s && !pass; ++i) {
        mpz_mul(y, y, y);
        mpz_mod(y, y, p);
        if (mpz_cmp(y, pMinus1) == 0) {
            pass = true;
        } else if (mpz_cmp_ui(y, 1) == 0) {
            // Reaching 1 from something other than 1 or p - 1 means a square root of 1 that no
            // prime modulus has. Further squaring would stay at 1.
            break;
        }
    }
    mpz_clear(y);
    return pass;
}

// One candidate of a prime search through the prime test. True when the
// search ends: *result is then the rounds counted (the failed ones of earlier
// candidates plus the seven of this prime) or the progress function's stop
// value. Otherwise the failed rounds are added to *total and '.' reported.
bool CandidateEndsSearch(const CBigNumber& candidate, PrimeProgressFn progress, void* arg, int* total, int* result) {
    // PrimeTest gives 0 for a prime, a positive round number for a failure and a negative stop
    // value. After two candidates that failed in round 1, a prime therefore reports 1 + 1 + 7 = 9.
    const int rc = candidate.PrimeTest(progress, arg);
    if (rc <= 0) {
        *result = rc == 0 ? *total + 7 : rc;
        return true;
    }
    *total += rc;
    if (progress != nullptr) {
        const int stop = progress(arg, '.');
        if (stop < 0) {
            *result = stop;
            return true;
        }
    }
    return false;
}

// An unsigned number has no sign: a negative difference keeps its magnitude
// and is reported by the 1.
int KeepMagnitude(mpz_ptr value) {
    // For example, 5 - 8 arrives as -3, becomes 3 and returns 1.
    if (mpz_sgn(value) >= 0) return 0;
    mpz_neg(value, value);
    return 1;
}

// Exponents that no prime can avoid (every odd prime is 1 modulo 1 and 2)
// would never end the search.
bool ExponentsUsable(const uint32_t* exponents) {
    // The list ends at its first 0, and a null pointer counts as an empty list.
    for (const uint32_t* c = exponents; c != nullptr && *c != 0; ++c) {
        if (*c < 3) return false;
    }
    return true;
}

// A candidate p that is 1 modulo an exponent has p - 1 divisible by it, so the exponent would have
// no inverse modulo p - 1. With exponent 17, 103 is excluded because 102 = 6 * 17.
bool ExcludedByExponents(mpz_srcptr candidate, const uint32_t* exponents) {
    for (const uint32_t* c = exponents; c != nullptr && *c != 0; ++c) {
        if (mpz_fdiv_ui(candidate, *c) == 1) return true;
    }
    return false;
}

}  // namespace

// Each constructor here initialises m_value, which the destructor clears, so the other methods can
// write to it directly.
CBigNumber::CBigNumber() { mpz_init(m_value); }

CBigNumber::CBigNumber(uint32_t value) { mpz_init_set_ui(m_value, value); }

CBigNumber::CBigNumber(const CBigNumber& other) { mpz_init_set(m_value, other.m_value); }

CBigNumber& CBigNumber::operator=(const CBigNumber& other) {
    mpz_set(m_value, other.m_value);
    return *this;
}

CBigNumber& CBigNumber::operator=(uint32_t value) {
    mpz_set_ui(m_value, value);
    return *this;
}

CBigNumber::~CBigNumber() { mpz_clear(m_value); }

int CBigNumber::SetWord(uint32_t value) {
    mpz_set_ui(m_value, value);
    return 0;
}

int CBigNumber::Copy(const CBigNumber& source) {
    mpz_set(m_value, source.m_value);
    return 0;
}

int CBigNumber::AddWord(uint32_t w) {
    mpz_add_ui(m_value, m_value, w);
    return 0;
}

// Returns 1 when w was larger than the value, which then holds the difference the other way round.
int CBigNumber::SubWord(uint32_t w) {
    mpz_sub_ui(m_value, m_value, w);
    return KeepMagnitude(m_value);
}

int CBigNumber::MulWord(uint32_t w) {
    mpz_mul_ui(m_value, m_value, w);
    return 0;
}

// GMP cannot divide by zero, so a zero w is answered with 0, the same result as for an exact
// multiple.
uint32_t CBigNumber::ModWord(uint32_t w) const {
    if (w == 0) return 0;
    return static_cast<uint32_t>(mpz_fdiv_ui(m_value, w));
}

// Going through a big number keeps the product at full width: 0xFFFFFFFF times 2 adds 0x1FFFFFFFE
// instead of wrapping at 32 bits.
int CBigNumber::AddWordTimes(uint32_t w, uint32_t factor) {
    mpz_addmul_ui(m_value, CBigNumber(w).m_value, factor);
    return 0;
}

int CBigNumber::SubWordTimes(uint32_t w, uint32_t factor) {
    mpz_submul_ui(m_value, CBigNumber(w).m_value, factor);
    return KeepMagnitude(m_value);
}

// GMP allows the result to be one of its operands, so a or b may be this object.
int CBigNumber::Add(const CBigNumber& a, const CBigNumber& b) {
    mpz_add(m_value, a.m_value, b.m_value);
    return 0;
}

int CBigNumber::Sub(const CBigNumber& a, const CBigNumber& b) {
    mpz_sub(m_value, a.m_value, b.m_value);
    return KeepMagnitude(m_value);
}

int CBigNumber::Mul(const CBigNumber& a, const CBigNumber& b) {
    mpz_mul(m_value, a.m_value, b.m_value);
    return 0;
}

int CBigNumber::Square(const CBigNumber& a) {
    mpz_mul(m_value, a.m_value, a.m_value);
    return 0;
}

// The quotient goes into this object, so 17 by 5 leaves 3 here and 2 in remainder. GMP needs two
// distinct outputs, hence the refusal when remainder is this object; -1 leaves both unchanged.
int CBigNumber::DivMod(const CBigNumber& a, const CBigNumber& b, CBigNumber& remainder) {
    if (mpz_sgn(b.m_value) == 0 || &remainder == this) return -1;
    mpz_fdiv_qr(m_value, remainder.m_value, a.m_value, b.m_value);
    return 0;
}

int CBigNumber::Mod(const CBigNumber& a, const CBigNumber& m) {
    if (mpz_sgn(m.m_value) == 0) return -1;
    mpz_mod(m_value, a.m_value, m.m_value);
    return 0;
}

// mpz_cmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
int CBigNumber::Compare(const CBigNumber& other) const {
    const int c = mpz_cmp(m_value, other.m_value);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CBigNumber::CompareWord(uint32_t w) const {
    const int c = mpz_cmp_ui(m_value, w);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// mpz_sizeinbase gives 1 for zero, which is answered apart as 0 bits; ToBytes relies on that to
// need no bytes for zero.
unsigned CBigNumber::Bits() const {
    return mpz_sgn(m_value) == 0 ? 0 : static_cast<unsigned>(mpz_sizeinbase(m_value, 2));
}

// mpz_getlimbn gives 0 for a limb that is not there, so a zero value works too. The mask cuts a
// wider limb to 32 bits.
uint32_t CBigNumber::LowWord() const { return static_cast<uint32_t>(mpz_getlimbn(m_value, 0) & 0xFFFFFFFFu); }

int CBigNumber::ShiftLeft(unsigned bits) {
    mpz_mul_2exp(m_value, m_value, bits);
    return 0;
}

int CBigNumber::ShiftRight(unsigned bits) {
    mpz_fdiv_q_2exp(m_value, m_value, bits);
    return 0;
}

// Divides out the factors of two and returns how many there were: 12 becomes 3 and returns 2. Zero
// has no set bit to find, so it is left alone.
unsigned CBigNumber::MakeOdd() {
    if (mpz_sgn(m_value) == 0) return 0;
    const unsigned shift = static_cast<unsigned>(mpz_scan1(m_value, 0));
    mpz_fdiv_q_2exp(m_value, m_value, shift);
    return shift;
}

int CBigNumber::Gcd(const CBigNumber& a, const CBigNumber& b) {
    mpz_gcd(m_value, a.m_value, b.m_value);
    return 0;
}

// Failure is 1 here, not -1. The work is done in a temporary because GMP leaves its output
// undefined when no inverse exists; the old value thus survives. Modulo 10, 3 gives 7 while 2
// fails.
int CBigNumber::Inverse(const CBigNumber& a, const CBigNumber& m) {
    if (mpz_sgn(m.m_value) == 0) return 1;
    CBigNumber result;
    if (mpz_invert(result.m_value, a.m_value, m.m_value) == 0) return 1;
    mpz_swap(m_value, result.m_value);
    return 0;
}

// The odd-modulus check also keeps out zero, by which mpz_powm cannot divide. On -1 the value is
// unchanged.
int CBigNumber::ExpMod(const CBigNumber& base, const CBigNumber& exponent, const CBigNumber& modulus) {
    if (mpz_odd_p(modulus.m_value) == 0) return -1;
    mpz_powm(m_value, base.m_value, exponent.m_value, modulus.m_value);
    return 0;
}

// Computes a^b * c^d mod modulus. Both powers are finished in temporaries before m_value is
// written, so the bases and exponents may be this object; modulus must be another one, as it is
// read again afterwards.
int CBigNumber::DoubleExpMod(const CBigNumber& a, const CBigNumber& b, const CBigNumber& c, const CBigNumber& d,
                             const CBigNumber& modulus) {
    if (mpz_odd_p(modulus.m_value) == 0) return -1;
    CBigNumber first;
    CBigNumber second;
    mpz_powm(first.m_value, a.m_value, b.m_value, modulus.m_value);
    mpz_powm(second.m_value, c.m_value, d.m_value, modulus.m_value);
    mpz_mul(m_value, first.m_value, second.m_value);
    mpz_mod(m_value, m_value, modulus.m_value);
    return 0;
}

int CBigNumber::TwoExpMod(const CBigNumber& exponent, const CBigNumber& modulus) {
    if (mpz_odd_p(modulus.m_value) == 0) return -1;
    CBigNumber two(2);
    mpz_powm(m_value, two.m_value, exponent.m_value, modulus.m_value);
    return 0;
}

// Overwrites length bytes, with offset counted from the least significant end and the input most
// significant byte first. Putting AA BB at offset 1 into 0x11223344 gives 0x11AABB44. The number
// grows if the window reaches beyond its top.
int CBigNumber::InsertBigBytes(const unsigned char* bytes, unsigned length, unsigned offset) {
    std::vector<unsigned char> le = LittleBytes(m_value, static_cast<size_t>(offset) + length);
    for (unsigned j = 0; j < length; ++j) {
        le[offset + j] = bytes[length - 1 - j];
    }
    SetLittleBytes(m_value, le);
    return 0;
}

// Positions above the top of the number read as zero, which gives fixed-width output: 0x1234 with
// length 4 and offset 0 becomes 00 00 12 34.
void CBigNumber::ExtractBigBytes(unsigned char* bytes, unsigned length, unsigned offset) const {
    const std::vector<unsigned char> le = LittleBytes(m_value, static_cast<size_t>(offset) + length);
    for (unsigned j = 0; j < length; ++j) {
        bytes[length - 1 - j] = le[offset + j];
    }
}

int CBigNumber::InsertLittleBytes(const unsigned char* bytes, unsigned length, unsigned offset) {
    std::vector<unsigned char> le = LittleBytes(m_value, static_cast<size_t>(offset) + length);
    // With length 0 the bytes pointer is not touched, so it may then be null.
    if (length > 0) std::memcpy(le.data() + offset, bytes, length);
    SetLittleBytes(m_value, le);
    return 0;
}

void CBigNumber::ExtractLittleBytes(unsigned char* bytes, unsigned length, unsigned offset) const {
    const std::vector<unsigned char> le = LittleBytes(m_value, static_cast<size_t>(offset) + length);
    if (length > 0) std::memcpy(bytes, le.data() + offset, length);
}

int CBigNumber::FromBytes(const unsigned char* bytes, unsigned length) {
    if (bytes == nullptr || length == 0) {
        mpz_set_ui(m_value, 0);
    } else {
        mpz_import(m_value, length, -1, 1, 0, 0, bytes);
    }
    return 0;
}

// The byte count is stored before the size is checked, so a call with size 0 can ask for it: 0x1FF
// has 9 bits and needs 2 bytes. A larger buffer is filled to its end with zeros.
int CBigNumber::ToBytes(unsigned char* buffer, unsigned size, unsigned* needed) const {
    const unsigned count = (Bits() + 7) / 8;
    if (needed != nullptr) *needed = count;
    if (size < count || (buffer == nullptr && size > 0)) return 0;
    if (size > 0) {
        const std::vector<unsigned char> le = LittleBytes(m_value, size);
        std::memcpy(buffer, le.data(), size);
    }
    return 1;
}

int CBigNumber::FromDecimalString(const char* text) { return ReadDigits(m_value, text, 10); }

int CBigNumber::FromHexString(const char* text) { return ReadDigits(m_value, text, 16); }

int CBigNumber::ToDecimalString(char* buffer, unsigned size) const { return WriteDigits(m_value, buffer, size, 10); }

int CBigNumber::ToHexString(char* buffer, unsigned size) const { return WriteDigits(m_value, buffer, size, -16); }

// Reads groups of four characters, least significant byte first, so \x34\x12 gives 0x1234. The
// bytes are collected aside, so a malformed group leaves the value at 0.
int CBigNumber::FromEscapedHex(const char* text) {
    mpz_set_ui(m_value, 0);
    if (text == nullptr) return 0;
    const size_t len = std::strlen(text);
    if (len % 4 != 0) return 0;
    std::vector<unsigned char> le(len / 4);
    for (size_t g = 0; g < le.size(); ++g) {
        const char* p = text + 4 * g;
        const int hi = HexDigitValue(p[2]);
        const int lo = HexDigitValue(p[3]);
        if (p[0] != '\\' || (p[1] != 'x' && p[1] != 'X') || hi < 0 || lo < 0) {
            return 0;
        }
        le[g] = static_cast<unsigned char>(hi << 4 | lo);
    }
    SetLittleBytes(m_value, le);
    return 1;
}

int CBigNumber::ToEscapedHex(char* buffer, unsigned size) const {
    if (buffer == nullptr || size == 0) return 0;
    static const char kDigits[] = "0123456789ABCDEF";
    const std::vector<unsigned char> le = LittleBytes(m_value, 0);
    unsigned pos = 0;
    for (unsigned char byte : le) {
        // Each group is written only with 6 bytes free, so n bytes of value need a buffer of 4n +
        // 2. On failure the complete groups written so far stay, ended by a NUL.
        if (size - pos < 6) {
            buffer[pos] = '\0';
            return 0;
        }
        buffer[pos++] = '\\';
        buffer[pos++] = 'x';
        buffer[pos++] = kDigits[byte >> 4];
        buffer[pos++] = kDigits[byte & 0x0F];
    }
    buffer[pos] = '\0';
    return 1;
}

// Returns 0 when all seven bases pass, the number of the round that failed, or the negative value
// with which the progress function stopped the test. Values below 2 and even numbers other than 2
// fail in round 1.
int CBigNumber::PrimeTest(PrimeProgressFn progress, void* arg) const {
    if (mpz_cmp_ui(m_value, 2) < 0) return 1;
    if (mpz_even_p(m_value)) return mpz_cmp_ui(m_value, 2) == 0 ? 0 : 1;

    mpz_t pMinus1, t, y, two;
    mpz_init(pMinus1);
    mpz_init(t);
    mpz_init(y);
    mpz_init_set_ui(two, 2);
    mpz_sub_ui(pMinus1, m_value, 1);
    // Splits p - 1 into 2^s * t with t odd, as StrongRound expects: for 41, 40 gives s = 3 and t =
    // 5.
    const unsigned s = static_cast<unsigned>(mpz_scan1(pMinus1, 0));
    mpz_fdiv_q_2exp(t, pMinus1, s);

    int result = 0;
    // Base 2: Euler's criterion where p mod 8 fixes the Legendre symbol.
    const unsigned long mod8 = mpz_fdiv_ui(m_value, 8);
    // Here 2 is a square modulo a prime p, so 2^((p - 1) / 4) must be 1 or p - 1. Getting p - 1
    // already passes the strong test; for 41, 2^10 leaves 40. A 1 says nothing about the lower
    // powers, so StrongRound decides.
    if (mod8 == 1) {
        mpz_fdiv_q_2exp(y, pMinus1, 2);
        mpz_powm(y, two, y, m_value);
        if (mpz_cmp_ui(y, 1) == 0) {
            if (!StrongRound(m_value, pMinus1, t, s, 2)) result = 1;
        } else if (mpz_cmp(y, pMinus1) != 0) {
            result = 1;
        }
    } else {
        // For a prime, 2^((p - 1) / 2) is 1 when p mod 8 is 7, and p - 1 when it is 3 or 5: modulo
        // 7, 2^3 leaves 1, and modulo 11, 2^5 leaves 10.
        mpz_fdiv_q_2exp(y, pMinus1, 1);
        mpz_powm(y, two, y, m_value);
        const bool pass = mod8 == 7 ? mpz_cmp_ui(y, 1) == 0 : mpz_cmp(y, pMinus1) == 0;
        if (!pass) result = 1;
    }

    // Starts at 1 because base 2 is done. Each '*' marks the round before it as passed, so with
    // the one after the loop a prime reports seven.
    for (unsigned round = 1; result == 0 && round < sizeof(kTestBases) / sizeof(kTestBases[0]); ++round) {
        if (progress != nullptr) {
            const int stop = progress(arg, '*');
            if (stop < 0) {
                result = stop;
                break;
            }
        }
        const uint32_t a = kTestBases[round];
        // A power of p leaves 0 modulo p, never 1 or p - 1, so without this skip the primes 3 to
        // 17 would fail their own round.
        if (mpz_cmp_ui(m_value, a) == 0) continue;  // p is the base itself
        if (!StrongRound(m_value, pMinus1, t, s, a)) result = static_cast<int>(round) + 1;
    }
    if (result == 0 && progress != nullptr) {
        const int stop = progress(arg, '*');
        if (stop < 0) result = stop;
    }
    mpz_clear(pMinus1);
    mpz_clear(t);
    mpz_clear(y);
    mpz_clear(two);
    return result;
}

// Searches upward from the current value through windows of odd numbers and leaves the prime found
// in this object. Returns the rounds counted, -1 for unusable exponents or the progress function's
// stop value.
int CBigNumber::PrimeGen(PrimeProgressFn progress, void* arg, const uint32_t* exponents) {
    if (!ExponentsUsable(exponents)) return -1;
    if (mpz_even_p(m_value)) mpz_add_ui(m_value, m_value, 1);

    // The sieve also crosses out these primes themselves, so a prime found lies above 65536.
    const std::vector<uint32_t>& primes = SmallOddPrimes();
    std::vector<unsigned char> removed(kSieveCandidates);
    CBigNumber base(*this);
    int total = 0;
    for (;;) {
        std::fill(removed.begin(), removed.end(), 0);
        for (uint32_t p : primes) {
            // First i with base + 2i divisible by p: i = -base / 2 mod p.
            const uint64_t r = mpz_fdiv_ui(base.m_value, p);
            // (p + 1) / 2 is the inverse of 2 modulo p, and the inner % p turns p - 0 into 0. For
            // base 101 and p = 7, r is 3 and i0 = 4 * 4 % 7 = 2; indeed 101 + 4 = 105 is divisible
            // by 7.
            const uint64_t i0 = ((p - r) % p) * ((p + 1) / 2) % p;
            for (uint64_t i = i0; i < kSieveCandidates; i += p) removed[i] = 1;
        }
        for (const uint32_t* c = exponents; c != nullptr && *c != 0; ++c) {
            const uint64_t r = mpz_fdiv_ui(base.m_value, *c);
            for (uint64_t i = 0; i < kSieveCandidates; ++i) {
                // Only the base needs a big division; the other remainders follow in word
                // arithmetic. With exponent 3 and base 101, r is 2, so i = 1 gives 4 % 3 = 1 and
                // 103 is removed.
                if ((r + 2 * i) % *c == 1) removed[i] = 1;
            }
        }
        for (unsigned i = 0; i < kSieveCandidates; ++i) {
            if (removed[i]) continue;
            mpz_add_ui(m_value, base.m_value, 2ul * i);
            int result = 0;
            if (CandidateEndsSearch(*this, progress, arg, &total, &result)) return result;
        }
        // Moves on by 32768, just past the last candidate. The value follows before '/' is
        // reported, so after a stop there a new call resumes at the unsearched window.
        mpz_add_ui(base.m_value, base.m_value, 2ul * kSieveCandidates);
        mpz_set(m_value, base.m_value);
        if (progress != nullptr) {
            const int stop = progress(arg, '/');
            if (stop < 0) return stop;
        }
    }
}

// Tests the value, then the value plus step and so on, which keeps the prime in the start's
// residue class modulo step. Return values are those of PrimeGen; a zero step is refused because
// it would never move.
int CBigNumber::PrimeGenStepped(const CBigNumber& step, PrimeProgressFn progress, void* arg,
                                const uint32_t* exponents) {
    if (!ExponentsUsable(exponents) || mpz_sgn(step.m_value) == 0) return -1;
    // A common factor of start and step would leave no prime to find.
    CBigNumber common;
    // From 9 in steps of 6, for instance, 15, 21 and all later candidates are divisible by 3.
    common.Gcd(*this, step);
    if (common.CompareWord(1) != 0) return -1;
    // Nor would a step that keeps every candidate at 1 modulo an exponent.
    for (const uint32_t* c = exponents; c != nullptr && *c != 0; ++c) {
        // With exponent 17, start 35 and step 34, the candidates 35, 69 and 103 all leave 1.
        if (step.ModWord(*c) == 0 && mpz_fdiv_ui(m_value, *c) == 1) return -1;
    }

    const std::vector<uint32_t>& primes = SmallOddPrimes();
    int total = 0;
    for (;;) {
        // Cheap checks come first, so PrimeTest sees only odd candidates without a small factor.
        // Sieved ones are passed over without a progress report.
        bool sieved = mpz_even_p(m_value) != 0 || ExcludedByExponents(m_value, exponents);
        for (size_t k = 0; !sieved && k < primes.size(); ++k) {
            sieved = mpz_fdiv_ui(m_value, primes[k]) == 0;
        }
        int result = 0;
        if (!sieved && CandidateEndsSearch(*this, progress, arg, &total, &result)) return result;
        mpz_add(m_value, m_value, step.m_value);
    }
}
