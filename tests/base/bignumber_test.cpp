/*
 * Checks the big number class by known results and by identities that need no table, such as
 * quotient times divisor plus remainder. The results of the calls differ by family: text and byte
 * conversions return 1 for success, division, inverse and modular powers return 0, and subtraction
 * returns the sign. Many checks therefore look at both the returned value and the number left in
 * the object, also after a failure. The prime search tests use small starts whose neighbours can
 * be worked out by hand.
 */
#include "base/bignumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Uses EXPECT because the ASSERT macros can't be used in a function that returns a value; after a
// failure the test goes on with whatever was read.
CBigNumber FromHex(const char* hex) {
    CBigNumber n;
    EXPECT_EQ(n.FromHexString(hex), 1) << hex;
    return n;
}

std::string Hex(const CBigNumber& n) {
    char buffer[600];
    EXPECT_EQ(n.ToHexString(buffer, sizeof(buffer)), 1);
    return buffer;
}

std::string Dec(const CBigNumber& n) {
    char buffer[600];
    EXPECT_EQ(n.ToDecimalString(buffer, sizeof(buffer)), 1);
    return buffer;
}

TEST(BigNumberTest, TextForms) {
    char buffer[8];
    CBigNumber zero;
    ASSERT_EQ(zero.ToHexString(buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "0");
    ASSERT_EQ(CBigNumber(255).ToHexString(buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "FF");
    EXPECT_EQ(CBigNumber(255).ToHexString(buffer, 2), 0) << "two digits and the NUL need three bytes";
    EXPECT_EQ(FromHex("ff").Compare(FromHex("FF")), 0);

    CBigNumber partial;
    // Reading stops at G and returns 0, with 1A already stored. The cases below show that a "0x"
    // prefix and a leading blank are refused as well.
    EXPECT_EQ(partial.FromHexString("1AG2"), 0);
    EXPECT_EQ(partial.CompareWord(0x1A), 0) << "the digits before the bad one stay read";
    EXPECT_EQ(partial.FromHexString("0x10"), 0);
    EXPECT_EQ(partial.FromHexString(" 1"), 0);
    EXPECT_EQ(partial.FromDecimalString("12a"), 0);
    EXPECT_EQ(partial.CompareWord(12), 0);

    CBigNumber big;
    // This is 2^128, so its hex form is a 1 followed by 32 zeros.
    ASSERT_EQ(big.FromDecimalString("340282366920938463463374607431768211456"), 1);
    EXPECT_EQ(Hex(big), "100000000000000000000000000000000");
    EXPECT_EQ(Dec(big), "340282366920938463463374607431768211456");
}

TEST(BigNumberTest, EscapedHex) {
    char buffer[32];
    // The lowest byte is written first: 0x0102 becomes \x02 and then \x01.
    ASSERT_EQ(CBigNumber(0x0102).ToEscapedHex(buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "\\x02\\x01");
    CBigNumber back;
    ASSERT_EQ(back.FromEscapedHex(buffer), 1);
    EXPECT_EQ(back.CompareWord(0x0102), 0);
    // A capital X and digits of mixed case are accepted.
    ASSERT_EQ(back.FromEscapedHex("\\XaB"), 1);
    EXPECT_EQ(back.CompareWord(0xAB), 0);

    EXPECT_EQ(back.FromEscapedHex("\\x0"), 0) << "length not a multiple of four";
    EXPECT_EQ(back.FromEscapedHex("\\y01"), 0);
    // The first group takes four of the nine bytes and leaves five.
    EXPECT_EQ(CBigNumber(0x0102).ToEscapedHex(buffer, 9), 0) << "fewer than six bytes left for the second group";
}

TEST(BigNumberTest, Arithmetic) {
    CBigNumber r;
    // Subtraction keeps the size of the difference and returns 1 when it is negative: 3 - 5 stores
    // 2 and returns 1.
    EXPECT_EQ(r.Sub(CBigNumber(3), CBigNumber(5)), 1);
    EXPECT_EQ(r.CompareWord(2), 0);
    EXPECT_EQ(r.Sub(CBigNumber(5), CBigNumber(3)), 0);
    EXPECT_EQ(r.CompareWord(2), 0);

    CBigNumber w(3);
    EXPECT_EQ(w.SubWord(10), 1);
    EXPECT_EQ(w.CompareWord(7), 0);
    // w is 7 here; 7 - 1 * 10 is -3, so 3 is stored and 1 returned.
    EXPECT_EQ(w.SubWordTimes(1, 10), 1);
    EXPECT_EQ(w.CompareWord(3), 0);
    w.AddWordTimes(0xFFFFFFFFu, 0xFFFFFFFFu);
    // 0xFFFFFFFF squared is FFFFFFFE00000001, and the 3 already in w makes it end in 4. The
    // product needs the carry into the second word.
    EXPECT_EQ(Hex(w), "FFFFFFFE00000004");

    const CBigNumber a = FromHex("123456789ABCDEF0123456789ABCDEF");
    const CBigNumber b = FromHex("FEDCBA987654321");
    CBigNumber q, rem, check;
    ASSERT_EQ(q.DivMod(a, b, rem), 0);
    // Rebuilds a as q * b + rem, so no quotient has to be written down. Together with rem < b this
    // fixes both results.
    check.Mul(q, b);
    check.Add(check, rem);
    EXPECT_EQ(check.Compare(a), 0);
    EXPECT_EQ(rem.Compare(b), -1);
    EXPECT_EQ(q.DivMod(a, CBigNumber(), rem), -1) << "division by zero";
    // Modulo 0x10000 is the same as the low 16 bits.
    EXPECT_EQ(a.ModWord(0x10000), a.LowWord() & 0xFFFF);

    CBigNumber sq;
    sq.Square(b);
    check.Mul(b, b);
    EXPECT_EQ(sq.Compare(check), 0);

    CBigNumber self(7);
    self.Mul(self, self);  // operands may be the result
    EXPECT_EQ(self.CompareWord(49), 0);

    CBigNumber odd(48);
    // 48 is 3 * 2^4: the four factors of two are taken out and their number is returned.
    EXPECT_EQ(odd.MakeOdd(), 4u);
    EXPECT_EQ(odd.CompareWord(3), 0);
    EXPECT_EQ(CBigNumber().Bits(), 0u);
    // 2^32 has its only set bit just above the first 32-bit word, hence 33 bits.
    EXPECT_EQ(FromHex("100000000").Bits(), 33u);
    EXPECT_EQ(FromHex("1FFFFFFFF").LowWord(), 0xFFFFFFFFu);
}

TEST(BigNumberTest, NumberTheory) {
    CBigNumber r;
    r.Gcd(CBigNumber(84), CBigNumber(36));
    EXPECT_EQ(r.CompareWord(12), 0);

    // A marker value, to show below that a failed inverse leaves the result alone. 2 and 4 share
    // the factor 2, so there is none.
    r.SetWord(99);
    EXPECT_EQ(r.Inverse(CBigNumber(2), CBigNumber(4)), 1);
    EXPECT_EQ(r.CompareWord(99), 0) << "unchanged without an inverse";
    EXPECT_EQ(r.Inverse(CBigNumber(3), CBigNumber(11)), 0);
    // 3 * 4 = 12, which is 1 modulo 11.
    EXPECT_EQ(r.CompareWord(4), 0);

    // The modular powers take odd moduli only; even and zero ones return -1.
    EXPECT_EQ(r.ExpMod(CBigNumber(3), CBigNumber(5), CBigNumber(10)), -1) << "even modulus";
    EXPECT_EQ(r.ExpMod(CBigNumber(3), CBigNumber(5), CBigNumber()), -1) << "zero modulus";
    ASSERT_EQ(r.ExpMod(CBigNumber(4), CBigNumber(13), CBigNumber(497)), 0);
    EXPECT_EQ(r.CompareWord(445), 0);
    ASSERT_EQ(r.ExpMod(CBigNumber(4), CBigNumber(0), CBigNumber(497)), 0);
    EXPECT_EQ(r.CompareWord(1), 0);

    // 2^10 * 3^5 mod 1001 = 1024 * 243 mod 1001 = 584
    ASSERT_EQ(r.DoubleExpMod(CBigNumber(2), CBigNumber(10), CBigNumber(3), CBigNumber(5), CBigNumber(1001)), 0);
    EXPECT_EQ(r.CompareWord(584), 0);
    ASSERT_EQ(r.TwoExpMod(CBigNumber(100), CBigNumber(1000003)), 0);
    CBigNumber viaExp;
    viaExp.ExpMod(CBigNumber(2), CBigNumber(100), CBigNumber(1000003));
    // TwoExpMod is the power with base 2, so it has to agree with the general one.
    EXPECT_EQ(r.Compare(viaExp), 0);
    EXPECT_EQ(r.TwoExpMod(CBigNumber(3), CBigNumber(8)), -1);
}

TEST(BigNumberTest, ByteForms) {
    CBigNumber n;
    const unsigned char big[] = {0x01, 0x02, 0x03};
    // The last argument is an offset in bytes from the low end.
    n.InsertBigBytes(big, 3, 2);  // 0x010203 shifted up two bytes
    EXPECT_EQ(Hex(n), "102030000");
    unsigned char out[3] = {};
    n.ExtractBigBytes(out, 3, 2);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), std::vector<unsigned char>(big, big + 3));
    const unsigned char little[] = {0xAA, 0xBB};
    // Bytes from the low end are now AA BB 03 02 01; the three above the inserted ones are
    // untouched.
    n.InsertLittleBytes(little, 2, 0);  // overwrites the two low bytes
    EXPECT_EQ(Hex(n), "10203BBAA");
    // Starting at offset 1 skips AA and gives BB, 03, 02.
    n.ExtractLittleBytes(out, 3, 1);
    EXPECT_EQ(out[0], 0xBB);
    EXPECT_EQ(out[1], 0x03);
    EXPECT_EQ(out[2], 0x02);

    unsigned char bytes[8];
    unsigned needed = 0;
    // Too small a buffer returns 0 but still reports the five bytes needed, so a caller can retry
    // with enough room.
    EXPECT_EQ(n.ToBytes(bytes, 4, &needed), 0);
    EXPECT_EQ(needed, 5u);
    ASSERT_EQ(n.ToBytes(bytes, 8, &needed), 1);
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(bytes[4], 0x01);
    // The space above the number is filled with zeros. That is why reading all eight bytes back
    // below gives the same value.
    EXPECT_EQ(bytes[7], 0x00);
    CBigNumber back;
    back.FromBytes(bytes, 8);
    EXPECT_EQ(back.Compare(n), 0);
}

TEST(BigNumberTest, PrimeTestRounds) {
    // Which of the bases 2, 3, 5, 7, 11, 13, 17 first exposes a composite.
    const struct {
        const char* number;
        int result;
    } cases[] = {
        {"561", 1},              // Carmichael number, caught by Euler's criterion to base 2
        {"2047", 2},             // strong pseudoprime to base 2
        {"1373653", 3},          // ... to bases 2 and 3
        {"25326001", 4},         // ... to 2, 3 and 5
        {"3215031751", 5},       // ... to 2, 3, 5 and 7
        {"341550071728321", 0},  // ... to every base up to 17: passes
        {"65537", 0},
        {"618970019642690137449562111", 0},  // 2^89 - 1
        {"1", 1},
        {"4", 1},
        {"2", 0},
        {"3", 0},
        {"17", 0},
    };
    for (const auto& c : cases) {
        CBigNumber n;
        ASSERT_EQ(n.FromDecimalString(c.number), 1);
        // The result is the position of the exposing base, counted from 1: 3215031751 gets past 2,
        // 3, 5 and 7 and fails at 11, the fifth. 0 means that no base exposed it, as for 2, 3 and
        // 17, which are bases themselves.
        EXPECT_EQ(n.PrimeTest(nullptr, nullptr), c.result) << c.number;
    }
}

// Progress function that records each character in the string passed as arg; returning 0 lets the
// search go on.
int CountProgress(void* arg, int ch) {
    static_cast<std::string*>(arg)->push_back(static_cast<char>(ch));
    return 0;
}

int StopAtFirst(void*, int) { return -5; }

TEST(BigNumberTest, PrimeSearch) {
    // Exponent lists end with 0, so this one is empty.
    const uint32_t noExponents[] = {0};
    CBigNumber n(65536);  // even: moves to 65537, itself a prime above the sieve bound
    EXPECT_GE(n.PrimeGen(nullptr, nullptr, noExponents), 0);
    EXPECT_EQ(n.CompareWord(65537), 0);

    // 65537 mod 3 = 2: exponent 3 does not divide 65537 - 1, so it stays.
    const uint32_t three[] = {3, 0};
    n.SetWord(65537);
    EXPECT_GE(n.PrimeGen(nullptr, nullptr, three), 0);
    EXPECT_EQ(n.CompareWord(65537), 0);

    // 65539 is prime but 1 modulo 3, so it is sieved out for exponent 3 and
    // never tested; 65541 is a multiple of 3; 65543 passes all seven rounds.
    std::string progress;
    n.SetWord(65538);
    // The result is the number of rounds passed, and one star is reported per round.
    EXPECT_EQ(n.PrimeGen(CountProgress, &progress, three), 7);
    EXPECT_EQ(n.CompareWord(65543), 0);
    EXPECT_EQ(progress, "*******");
    // The same start without exponents stops at 65539, which shows that it was the exponent 3 that
    // ruled it out above.
    n.SetWord(65538);
    EXPECT_GE(n.PrimeGen(nullptr, nullptr, noExponents), 0);
    EXPECT_EQ(n.CompareWord(65539), 0);

    // A 2^89 - 1 start is found at once, with the seven rounds reported.
    progress.clear();
    ASSERT_EQ(n.FromDecimalString("618970019642690137449562111"), 1);
    EXPECT_EQ(n.PrimeGen(CountProgress, &progress, noExponents), 7);
    EXPECT_EQ(progress, "*******");

    // The progress function can stop the search.
    ASSERT_EQ(n.FromDecimalString("618970019642690137449562111"), 1);
    // The negative value from the progress function comes back as the result of the search.
    EXPECT_EQ(n.PrimeGen(StopAtFirst, nullptr, noExponents), -5);

    // Exponents no prime can avoid are refused instead of searched forever.
    const uint32_t two[] = {2, 0};
    // Every odd prime is 1 modulo 2, so 2 always divides p - 1.
    n.SetWord(65538);
    EXPECT_EQ(n.PrimeGen(nullptr, nullptr, two), -1);

    // Stepped: primes of the form 1 + k * 65536 above 65537 itself.
    n.SetWord(65537 + 65536);
    // The start, 131073, is 3 * 43691, so the search has to step at least once. The result is
    // checked by its properties: still 1 modulo 65536, and prime.
    EXPECT_GE(n.PrimeGenStepped(CBigNumber(65536), nullptr, nullptr, noExponents), 0);
    EXPECT_EQ(n.ModWord(65536), 1u);
    EXPECT_EQ(n.PrimeTest(nullptr, nullptr), 0);

    // A step that keeps every candidate at 1 modulo a listed exponent can
    // never end: 35 + k * 34 is 1 modulo 17 for every k.
    const uint32_t seventeen[] = {17, 0};
    n.SetWord(35);
    EXPECT_EQ(n.PrimeGenStepped(CBigNumber(34), nullptr, nullptr, seventeen), -1);
    n.SetWord(65537);  // 2 modulo 17, and prime: the same step takes it
    EXPECT_GE(n.PrimeGenStepped(CBigNumber(34), nullptr, nullptr, seventeen), 0);
    EXPECT_EQ(n.CompareWord(65537), 0);
}

}  // namespace
