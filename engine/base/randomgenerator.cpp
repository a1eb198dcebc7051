/*
 * Keeps a byte pool that Stir mixes and GetBytes samples, with rand() choosing positions;
 * GetRandomNumber shapes sampled bytes into a big number of a wanted size. LoadSeedFile names the
 * file that fills the pool, and the pool is written back there after every kPoolSize stirs and on
 * destruction.
 */
#include "base/randomgenerator.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/bignumber.h"
#include "base/md5digest.h"

namespace GRAINLIB {

namespace {
constexpr unsigned kDrawSize = 64;
}

CRandomGenerator::CRandomGenerator() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

CRandomGenerator::~CRandomGenerator() { SaveSeedFile(); }

int CRandomGenerator::LoadSeedFile(const char* path) {
    // Remembered even when the file cannot be opened, so a later save can create it.
    m_seedFile = path != nullptr ? path : "";
    m_seedFileFlag = 1;
    std::FILE* f = m_seedFile.empty() ? nullptr : std::fopen(m_seedFile.c_str(), "rb");
    if (f == nullptr) {
        return 0;
    }
    std::fread(m_pool, 1, kPoolSize, f);
    std::fclose(f);
    m_status = 100;
    return 1;
}

void CRandomGenerator::SaveSeedFile() {
    if (!m_seedFileFlag || m_seedFile.empty()) {
        return;
    }
    if (std::FILE* f = std::fopen(m_seedFile.c_str(), "wb")) {
        std::fwrite(m_pool, 1, kPoolSize, f);
        std::fclose(f);
    }
}

void CRandomGenerator::Stir(uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    unsigned char digest[16];
    MD5Digest(bytes, 4, digest);
    // The mask covers the whole pool only while kPoolSize is a power of two.
    const unsigned start = (static_cast<uint32_t>(std::rand()) ^ value) & (kPoolSize - 1);
    for (unsigned k = 0; k < 16; ++k) {
        m_pool[(start + k) % kPoolSize] ^= digest[k];
    }
    if (++m_stirCount % kPoolSize == 0) {
        SaveSeedFile();
    }
    for (unsigned char& b : m_pool) {
        b ^= static_cast<unsigned char>(std::rand() % 255);
    }
}

void CRandomGenerator::GetBytes(unsigned char* buffer, unsigned length) {
    for (unsigned i = 0; i < length; ++i) {
        buffer[i] = m_pool[static_cast<unsigned>(std::rand()) & (kPoolSize - 1)];
    }
}

int CRandomGenerator::GetRandomNumber(CBigNumber& number, unsigned bits, unsigned char topPattern,
                                      unsigned char lowBits) {
    number.SetWord(0);
    const unsigned count = (bits + 7) / 8;
    if (count == 0) {
        return 0;
    }
    // Most significant byte first, drawn 64 bytes at a time.
    std::vector<unsigned char> bytes(count);
    for (unsigned done = 0; done < count; done += kDrawSize) {
        GetBytes(bytes.data() + done, count - done < kDrawSize ? count - done : kDrawSize);
    }
    // Counts the unused high bits of the first byte. For bits = 12, s is 4: the byte keeps its low
    // 4 bits, and a topPattern of 0xC0 becomes 0x0C, setting the number's two highest bits.
    const unsigned s = (0u - bits) & 7;
    bytes[0] = static_cast<unsigned char>((bytes[0] & (0xFF >> s)) | (topPattern >> s));
    if ((bits & 7) != 0 && count > 1) {
        // Puts the pattern bits shifted out of the first byte into the second. With bits = 9 and
        // 0xC0, the first byte gets 0x01 and the second 0x80.
        bytes[1] |= static_cast<unsigned char>(topPattern << (bits & 7));
    }
    // A lowBits of 1 makes the number odd, as a prime search needs.
    bytes[count - 1] |= lowBits;
    return number.InsertBigBytes(bytes.data(), count, 0);
}

}  // namespace GRAINLIB
