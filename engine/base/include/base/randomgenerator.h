// The random pool of the RSA code: 1024 bytes stirred with MD5 digests and
// drawn through the C run-time generator, optionally kept in a seed file.
#pragma once

#include <cstdint>
#include <string>

class CBigNumber;

namespace GRAINLIB {

class CRandomGenerator {
public:
    static constexpr unsigned kPoolSize = 1024;

    // Seeds the C run-time generator with the current time.
    CRandomGenerator();
    // Saves the pool when a seed file was given.
    virtual ~CRandomGenerator();

    CRandomGenerator(const CRandomGenerator&) = delete;
    CRandomGenerator& operator=(const CRandomGenerator&) = delete;

    // Reads up to 1024 bytes of the file into the pool; 1 when it opened.
    int LoadSeedFile(const char* path);
    void SaveSeedFile();

    void Stir(uint32_t value);
    void GetBytes(unsigned char* buffer, unsigned length);
    // A number of `bits` bits whose top bits carry `topPattern` (its top bit
    // on bit bits - 1) and whose low byte is ORed with `lowBits`. 0 or -1.
    int GetRandomNumber(CBigNumber& number, unsigned bits, unsigned char topPattern, unsigned char lowBits);

    const unsigned char* Pool() const { return m_pool; }
    int Status() const { return m_status; }

private:
    int m_seedFileFlag = 0;
    int m_status = 0;
    unsigned char m_pool[kPoolSize] = {};
    std::string m_seedFile;
    uint32_t m_stirCount = 0;
};

}  // namespace GRAINLIB
