// Whole-file cipher of the data files beside the program ("config.data" and
// the others): a fresh Blowfish key per file, carried in the file wrapped with
// a fixed RSA key pair.
//
// Enciphered layout (32-bit little-endian integers, no alignment):
//   masked size     4   plaintext size XOR the size mask
//   key length L    4   1 to 256
//   wrapped key     L   the masked hexadecimal key text, no NUL
//   extra length E  4   length of the caller's check block, 0 when none
//   extra block         E rounded up to 16, enciphered like the data
//   data                chunks of 65536 plaintext bytes (the last shorter),
//                       each padded to a multiple of 16 and enciphered alone
//                       with Blowfish in ECB mode
//
// The client holds only the public half of the key pair: it can decipher but
// not encipher. Enciphering needs a key with its private exponent, which only
// the build-time data-file tool is given.
#pragma once

#include <cstdint>
#include <string>

#include "base/randomgenerator.h"
#include "base/rsa.h"

class BlowfishCipher;

namespace GRAINLIB {

struct FileCipherKey {
    std::string modulus;          // hexadecimal, 1024 bits
    std::string publicExponent;   // hexadecimal, small and odd
    std::string privateExponent;  // hexadecimal; empty where only deciphering is wanted
    uint32_t sizeMask = 0;        // XORed into the stored plaintext size
    uint8_t keyTextMask = 0;      // XORed into each character of the wrapped key text
};

// The key material built into the client: the public half only.
const FileCipherKey& DefaultFileCipherKey();

// Why the last operation failed; the boolean and size results stay the only
// failure signal the loaders need, this is for their log line.
enum class FileCipherResult {
    kOk = 0,
    kBadArgument,     // null path or output pointer
    kNoPrivateKey,    // enciphering without a private exponent
    kBadKeyMaterial,  // key texts that are not usable numbers
    kOpenFailed,      // source missing or unreadable
    kCreateFailed,    // output cannot be created
    kReadFailed,      // short read
    kWriteFailed,     // short write
    kTooLarge,        // source of 4 GiB or more
    kBadHeader,       // size or key-length field impossible for this file
    kBadKey,          // wrapped key does not open with the public key
    kCheckMismatch,   // check block length or content differs
    kBadLength,       // file length does not match its header (truncated or padded)
    kOutOfMemory,
    kReplaceFailed,  // in place: the finished file could not take the source's name
};
const char* FileCipherResultText(FileCipherResult result);

class CFileEncrypt {
public:
    static constexpr unsigned kChunkSize = 65536;
    static constexpr unsigned kMaxKeyLength = 256;
    static constexpr unsigned kKeyBufferSize = 512;

    // With the built-in key material.
    CFileEncrypt();
    explicit CFileEncrypt(const FileCipherKey& key);
    virtual ~CFileEncrypt();

    CFileEncrypt(const CFileEncrypt&) = delete;
    CFileEncrypt& operator=(const CFileEncrypt&) = delete;

    // Paths are UTF-16. A null target works in place (through "<source>.bak",
    // which replaces the source only on success). extra/extraLength give an
    // optional check block.
    bool Encrypt(const char16_t* source, const char16_t* target, const void* extra, unsigned extraLength);

    // Returns the plaintext size and sets *out to a malloc block of size + 16
    // bytes holding the plaintext and a NUL (free it with free()). 0 on
    // failure with *out untouched; an empty plaintext also returns 0, with
    // *out set to a block holding only the NUL (LastResult() tells them apart).
    unsigned DecryptToMemory(const char16_t* path, char** out, const void* expectedExtra, unsigned expectedExtraLength);

    // Null target: in place, as for Encrypt.
    bool DecryptFile(const char16_t* source, const char16_t* target, const void* expectedExtra,
                     unsigned expectedExtraLength);

    // Disk space that enciphering `file` onto targetPath's file system needs;
    // 0 when the file's size or the file system's block size cannot be read.
    unsigned EstimateEncryptedSize(const char16_t* file, const char16_t* targetPath, unsigned extraLength);

    FileCipherResult LastResult() const { return m_lastResult; }

protected:
    // The upper-case hexadecimal text of a fresh 256-bit prime (64 digits).
    const char* MakeFileKey();
    // Key text -> masked, wrapped text; "" on failure.
    const char* WrapFileKey(const char* keyText);
    // Wrapped text (NUL-terminated, at most 511 characters) -> key text, in
    // place in a buffer of kKeyBufferSize bytes. False when the text does not
    // open as a well-formed block under the public key.
    bool UnwrapFileKey(char* text);

private:
    struct Header;
    bool ReadHeader(int fd, uint64_t fileSize, const void* expectedExtra, unsigned expectedExtraLength, Header* header);
    bool CompareCheckBlock(int fd, BlowfishCipher& blowfish, unsigned extraLength, const void* expected,
                           unsigned char* chunk);
    bool Fail(FileCipherResult result);

    CRandomGenerator m_random;
    CRSA m_rsa;
    FileCipherKey m_key;
    char m_keyText[kKeyBufferSize] = {};
    char m_wrapped[kKeyBufferSize] = {};
    FileCipherResult m_lastResult = FileCipherResult::kOk;
};

}  // namespace GRAINLIB
