/*
 * Enciphers files into a container with a key of their own and opens such containers again. A
 * container holds the masked plaintext size, the length and text of the wrapped Blowfish key, the
 * length of an optional check block, that block and then the data, the last two enciphered in ECB.
 * Encrypt wraps a fresh key with the RSA private exponent, and ReadHeader opens it with the public
 * one. Both decipher methods call ReadHeader, then CompareCheckBlock, then read the data, as each
 * step leaves the descriptor where the next begins. Failures are recorded in m_lastResult.
 */
#include "base/fileencrypt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/blowfishcipher.h"
#include "base/textconv.h"

namespace GRAINLIB {

namespace {

// Public half of the data-file key pair; the data files installed with the
// client are enciphered with its private half, which stays with the build
// tooling.
const char kModulus[] =
    "F27B45F9570F2CFE6B0CD9D0FC102172630E55853D15E3566034BB481B75D965"
    "3D5BB73973B8C0EF82592AADC80D253525F34CF706A5F093004ECE2E820C4351"
    "B8575F1C34AFA58558FA55BA9EC6ECE8E12653DE21CAD710874A3D203671A8D0"
    "02AB021AED78C46D278A739819049D5A4575F3E8150B1CF74AC89C039D57C605";
// Read as hexadecimal, so the exponent is 17.
const char kPublicExponent[] = "11";
// XORed over the size word; applying it again in ReadHeader restores the size.
constexpr uint32_t kSizeMask = 0xFC4EFC36u;
constexpr uint8_t kKeyTextMask = 0xA7;

constexpr unsigned kFieldSize = 4;
constexpr unsigned kPrimeKeyBits = 512;  // two primes of 256 bits; the first is the key

// Rounds up to a multiple of 16: 0 stays 0, 1 and 16 give 16, 17 gives 32.
uint64_t Pad16(uint64_t n) { return (n + 15) / 16 * 16; }

// Bytes that the data section of a plaintext of `size` bytes takes.
uint64_t DataLength(uint64_t size) {
    // Only the tail after the last whole chunk is padded, which must match the data loop in
    // Encrypt, because ReadHeader compares the file length with this sum.
    const uint64_t whole = size / CFileEncrypt::kChunkSize * CFileEncrypt::kChunkSize;
    return whole + Pad16(size - whole);
}

std::string ToUtf8(const char16_t* text) {
    const int units = WideLength(text);
    // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
    // units, so the text fits with its NUL.
    std::vector<char> buffer(3 * static_cast<size_t>(units) + 2);
    if (WideToUtf8(text, buffer.data(), static_cast<int>(buffer.size())) == 0) {
        return std::string();
    }
    return std::string(buffer.data());
}

// Owns one descriptor and closes it on every way out of a scope; -1 means none. Copying is barred
// because two owners would close the same number twice.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : m_fd(fd) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // The descriptor is forgotten even when close fails, so a second call does nothing and returns
    // true. Writers check the result, since a delayed write error can first show here.
    bool Close() {
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }
    // Hands the descriptor over; the handle no longer closes it.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Reads until `length` bytes arrived or the file ended: the count, or -1.
long ReadFull(int fd, void* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, length - done);
        // A signal that interrupts the call is no error, so the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// write may take only part of the data, so the loop carries on after it. A return of 0 counts as
// failure, or the loop might never end.
bool WriteFull(int fd, const void* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Stores the low byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
bool WriteWord(int fd, uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return WriteFull(fd, bytes, sizeof(bytes));
}

// Reverses WriteWord. The casts come before the shifts because a byte of 0x80 or more shifted by
// 24 would not fit an int.
uint32_t WordFromBytes(const unsigned char* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// Output path of an operation: the target, or "<source>.bak" when working in
// place. A target naming the source itself also works in place, since
// creating it anew would destroy the source before it is read.
bool OutputPath(const std::string& source, const char16_t* target, std::string* path) {
    // Returns true for work in place, where the caller must rename the output over the source at
    // the end.
    if (target != nullptr) {
        *path = ToUtf8(target);
        struct stat s, t;
        // Device and inode together identify a file, so a link or another spelling of the same
        // path is recognised too. A target that does not exist yet fails the stat and is used as
        // given.
        if (::stat(source.c_str(), &s) != 0 || ::stat(path->c_str(), &t) != 0 || s.st_dev != t.st_dev ||
            s.st_ino != t.st_ino) {
            return false;
        }
    }
    *path = source + ".bak";
    return true;
}

// Opens a regular file for reading; its size goes to *size. -1 for anything
// else (missing, unreadable, a folder or a device).
int OpenRegularFile(const std::string& path, uint64_t* size) {
    // The type and size are asked of the open descriptor, not of the path, so they belong to the
    // very file that will be read.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    *size = static_cast<uint64_t>(st.st_size);
    return file.Release();
}

// An existing file is emptied at once, so callers open the source, and in DecryptFile also check
// it, before they come here.
int CreateOutput(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Lower-case letters are left out because ToHexString writes upper-case digits.
bool IsHexDigitCode(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Loads the modulus and only the exponent that is needed. The modulus must be clean hexadecimal,
// odd and at least 512 bits long; the private exponent must be above 0 and the public one at least
// 3.
bool LoadKey(CRSA& rsa, const FileCipherKey& key, bool withPrivate) {
    if (rsa.n().FromHexString(key.modulus.c_str()) != 1 || rsa.n().Bits() < 8 * 64 || rsa.n().ModWord(2) == 0) {
        return false;
    }
    if (IsHexDigitCode(key.keyTextMask)) {
        return false;  // a masked digit would become a NUL and cut the text short
    }
    if (withPrivate) {
        return rsa.d().FromHexString(key.privateExponent.c_str()) == 1 && rsa.d().CompareWord(0) > 0;
    }
    return rsa.e().FromHexString(key.publicExponent.c_str()) == 1 && rsa.e().CompareWord(3) >= 0;
}

// Clears a buffer when the scope ends, on early returns as well. It must be declared after the
// buffer it points to, so that it is destroyed first. explicit_bzero is used because a plain
// memset before the end of a buffer's life may be optimised away.
struct Wipe {
    void* data;
    size_t size;
    ~Wipe() { explicit_bzero(data, size); }
};

}  // namespace

// Holds the public half only, which is enough for deciphering, as UnwrapFileKey does not load the
// private exponent.
const FileCipherKey& DefaultFileCipherKey() {
    static const FileCipherKey key{kModulus, kPublicExponent, std::string(), kSizeMask, kKeyTextMask};
    return key;
}

// Without a default case the compiler can warn when a new result has no text; the last return
// serves values outside the enumeration.
const char* FileCipherResultText(FileCipherResult result) {
    switch (result) {
        case FileCipherResult::kOk:
            return "ok";
        case FileCipherResult::kBadArgument:
            return "missing path or output";
        case FileCipherResult::kNoPrivateKey:
            return "no private key for enciphering";
        case FileCipherResult::kBadKeyMaterial:
            return "unusable key material";
        case FileCipherResult::kOpenFailed:
            return "cannot open the source file";
        case FileCipherResult::kCreateFailed:
            return "cannot create the output file";
        case FileCipherResult::kReadFailed:
            return "read error";
        case FileCipherResult::kWriteFailed:
            return "write error";
        case FileCipherResult::kTooLarge:
            return "file too large";
        case FileCipherResult::kBadHeader:
            return "damaged header";
        case FileCipherResult::kBadKey:
            return "file key does not open with the public key";
        case FileCipherResult::kCheckMismatch:
            return "check block differs";
        case FileCipherResult::kBadLength:
            return "file length does not match its header";
        case FileCipherResult::kOutOfMemory:
            return "out of memory";
        case FileCipherResult::kReplaceFailed:
            return "cannot replace the source file";
    }
    return "unknown";
}

// The header words as decoded: size is the plaintext length with its mask removed, keyLength
// counts the characters of the wrapped key, and extraLength is the check block before padding.
struct CFileEncrypt::Header {
    uint32_t size = 0;
    uint32_t keyLength = 0;
    uint32_t extraLength = 0;
};

CFileEncrypt::CFileEncrypt() : CFileEncrypt(DefaultFileCipherKey()) {}

// m_rsa is given the address of this object's own m_random, the generator that the public methods
// stir before they work.
CFileEncrypt::CFileEncrypt(const FileCipherKey& key) : m_key(key) { m_rsa.SetRandomGenerator(&m_random); }

CFileEncrypt::~CFileEncrypt() {
    explicit_bzero(m_keyText, sizeof(m_keyText));
    explicit_bzero(m_wrapped, sizeof(m_wrapped));
}

// Returns false so that a caller can record the reason and leave in one statement.
bool CFileEncrypt::Fail(FileCipherResult result) {
    m_lastResult = result;
    return false;
}

// Makes a fresh prime of 256 bits and uses its 64 hexadecimal digits, as text, for the file key.
// BlowfishCipher takes 56 bytes at most, so the first 56 digits count. The result lies in
// m_keyText and is empty on failure.
const char* CFileEncrypt::MakeFileKey() {
    std::memset(m_keyText, 0, sizeof(m_keyText));
    CBigNumber e;
    // GeneratePrimes gets the exponent as one 32-bit word, so a longer one is refused rather than
    // cut.
    if (e.FromHexString(m_key.publicExponent.c_str()) != 1 || e.Bits() > 32) {
        return m_keyText;
    }
    int error = 0;
    if (m_rsa.GeneratePrimes(kPrimeKeyBits, e.LowWord(), nullptr, nullptr, &error) != 1 ||
        m_rsa.p().ToHexString(m_keyText, sizeof(m_keyText)) != 1) {
        m_keyText[0] = '\0';
    }
    return m_keyText;
}

// Enciphers the key text with the private exponent, writes the result as hexadecimal and masks
// each character. UnwrapFileKey undoes these steps in reverse order. An empty string means
// failure.
const char* CFileEncrypt::WrapFileKey(const char* keyText) {
    std::memset(m_wrapped, 0, sizeof(m_wrapped));
    CRSA rsa;
    CBigNumber wrapped;
    if (keyText == nullptr || !LoadKey(rsa, m_key, true) ||
        rsa.PrivateEncrypt(wrapped, reinterpret_cast<const unsigned char*>(keyText),
                           static_cast<unsigned>(std::strlen(keyText))) != 0 ||
        wrapped.ToHexString(m_wrapped, sizeof(m_wrapped)) != 1) {
        m_wrapped[0] = '\0';
        return m_wrapped;
    }
    // The digit '3', 0x33, becomes 0x94 under the mask 0xA7. LoadKey has refused masks equal to a
    // digit, so no character turns into the ending NUL and strlen still finds the full length.
    for (char* p = m_wrapped; *p != '\0'; ++p) {
        *p = static_cast<char>(*p ^ m_key.keyTextMask);
    }
    return m_wrapped;
}

// Works in place: text comes in as the masked, NUL-terminated key and leaves as the plain one. The
// buffer must have kKeyBufferSize bytes, since that many are cleared; after a failure it holds an
// empty string.
bool CFileEncrypt::UnwrapFileKey(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        *p = static_cast<char>(*p ^ m_key.keyTextMask);
    }
    CRSA rsa;
    CBigNumber wrapped;
    const bool readable = text[0] != '\0' && wrapped.FromHexString(text) == 1;
    explicit_bzero(text, kKeyBufferSize);
    if (!readable || !LoadKey(rsa, m_key, false)) {
        return false;
    }
    // The block is opened in full: a wrapped key that was altered, or made
    // with another key pair, shows as a broken block instead of turning the
    // data into garbage.
    const unsigned k = rsa.ModulusBytes();
    std::vector<unsigned char> block(k);
    std::vector<unsigned char> in(k);
    wrapped.ExtractBigBytes(in.data(), k, 0);
    // ExtractBigBytes would silently drop bits beyond k bytes, so a number that is too long is
    // refused here.
    if (wrapped.Bits() > 8 * k || rsa.PublicRaw(in.data(), k, block.data(), k) != static_cast<int>(k)) {
        return false;
    }
    Wipe wipe{block.data(), block.size()};
    // The block is 00 02, the length in two bytes with the low one first, FF filling, a 00 and the
    // text at the end. With k = 128 and length 64, the filling runs from 4 to 62, the 00 is at 63
    // and the text starts at 64. The length is checked before it is used as an index, and one byte
    // of the buffer is kept for the NUL.
    const unsigned length = block[2] | static_cast<unsigned>(block[3]) << 8;
    if (block[0] != 0x00 || block[1] != 0x02 || length == 0 || length + 5 > k || length + 1 > kKeyBufferSize ||
        block[k - length - 1] != 0x00) {
        return false;
    }
    for (unsigned i = 4; i < k - length - 1; ++i) {
        if (block[i] != 0xFF) return false;
    }
    std::memcpy(text, block.data() + (k - length), length);
    text[length] = '\0';
    return true;
}

// Writes the container front to back; extra is the check block that a reader must present again.
// Without a target the source is replaced.
bool CFileEncrypt::Encrypt(const char16_t* source, const char16_t* target, const void* extra, unsigned extraLength) {
    m_lastResult = FileCipherResult::kOk;
    if (source == nullptr) return Fail(FileCipherResult::kBadArgument);
    if (m_key.privateExponent.empty()) return Fail(FileCipherResult::kNoPrivateKey);
    m_random.Stir(static_cast<uint32_t>(std::rand()));

    const std::string sourcePath = ToUtf8(source);
    std::string outPath;
    const bool inPlace = OutputPath(sourcePath, target, &outPath);

    uint64_t fileSize = 0;
    // Opened before the output is created, so a missing source leaves an existing target
    // untouched.
    FileHandle in(OpenRegularFile(sourcePath, &fileSize));
    if (!in.valid()) return Fail(FileCipherResult::kOpenFailed);
    // The header stores the size in one 32-bit word.
    if (fileSize > 0xFFFFFFFFu) return Fail(FileCipherResult::kTooLarge);
    const uint32_t size = static_cast<uint32_t>(fileSize);

    FileHandle out(CreateOutput(outPath));
    if (!out.valid()) return Fail(FileCipherResult::kCreateFailed);

    // A failed write only clears ok here; the result code for it is set after the data loop.
    bool ok = WriteWord(out.get(), size ^ m_key.sizeMask);
    const char* keyText = MakeFileKey();
    // An empty text stands for either failure, so the length check below catches a key that was
    // not made as well as one that was not wrapped.
    const char* wrapped = keyText[0] != '\0' ? WrapFileKey(keyText) : "";
    const size_t wrappedLength = std::strlen(wrapped);
    // ReadHeader applies the same limit, so a longer key text would give a file that could not be
    // opened again.
    if (wrappedLength == 0 || wrappedLength > kMaxKeyLength) {
        ok = Fail(FileCipherResult::kBadKeyMaterial);
    } else if (ok) {
        ok = WriteWord(out.get(), static_cast<uint32_t>(wrappedLength)) && WriteFull(out.get(), wrapped, wrappedLength);
    }

    std::vector<unsigned char> plain(kChunkSize);
    std::vector<unsigned char> cipher(kChunkSize);
    std::unique_ptr<BlowfishCipher> blowfish;
    // The data loop tests the same two conditions, so it never runs without a cipher.
    if (ok && m_lastResult == FileCipherResult::kOk) {
        // ECB keeps no state between blocks, so one key setup serves every chunk.
        blowfish = std::make_unique<BlowfishCipher>(reinterpret_cast<const unsigned char*>(keyText),
                                                    static_cast<unsigned>(std::strlen(keyText)), nullptr);
        // A null pointer or a zero length both mean no check block, and 0 is stored as its length.
        const bool hasExtra = extra != nullptr && extraLength != 0;
        ok = WriteWord(out.get(), hasExtra ? extraLength : 0);
        for (unsigned done = 0; ok && hasExtra && done < extraLength;) {
            const unsigned n = extraLength - done < kChunkSize ? extraLength - done : kChunkSize;
            const unsigned padded = static_cast<unsigned>(Pad16(n));
            // Zeros fill the piece up to a multiple of 16: 20 bytes become 32, of which 12 are
            // padding.
            std::memset(plain.data(), 0, padded);
            std::memcpy(plain.data(), static_cast<const unsigned char*>(extra) + done, n);
            blowfish->Encrypt(plain.data(), cipher.data(), padded, BlowfishCipher::kModeECB);
            ok = WriteFull(out.get(), cipher.data(), padded);
            done += n;
        }
    }
    uint64_t read = 0;
    while (ok && m_lastResult == FileCipherResult::kOk && read < size) {
        const unsigned n = size - read < kChunkSize ? static_cast<unsigned>(size - read) : kChunkSize;
        const long got = ReadFull(in.get(), plain.data(), n);
        // The size is already in the header, so a source that has become shorter since it was
        // opened must fail, just like a read error.
        if (got != static_cast<long>(n)) {
            ok = Fail(FileCipherResult::kReadFailed);
            break;
        }
        const unsigned padded = static_cast<unsigned>(Pad16(n));
        // The buffer still holds the chunk before, so the tail must be cleared or old plaintext
        // would go into the padding.
        std::memset(plain.data() + n, 0, padded - n);
        blowfish->Encrypt(plain.data(), cipher.data(), padded, BlowfishCipher::kModeECB);
        ok = WriteFull(out.get(), cipher.data(), padded);
        read += n;
    }
    // The cipher has its own key schedule by now, so the text is no longer needed.
    explicit_bzero(m_keyText, sizeof(m_keyText));
    // A failed WriteFull leaves no reason behind; this supplies it without covering an earlier
    // one.
    if (!ok && m_lastResult == FileCipherResult::kOk) m_lastResult = FileCipherResult::kWriteFailed;
    in.Close();
    if (!out.Close() && m_lastResult == FileCipherResult::kOk) m_lastResult = FileCipherResult::kWriteFailed;
    ok = m_lastResult == FileCipherResult::kOk && read == size;

    if (inPlace) {
        // The source stays whole until the finished output takes its place in one step. If
        // something failed, the .bak file is removed and the source remains.
        if (ok && std::rename(outPath.c_str(), sourcePath.c_str()) != 0) {
            ok = Fail(FileCipherResult::kReplaceFailed);
        }
        if (!ok) ::unlink(outPath.c_str());
    }
    return ok;
}

// Reads the header in file order and leaves the descriptor at the check block. On success the
// plain key text is in m_keyText, which the callers clear through a Wipe.
bool CFileEncrypt::ReadHeader(int fd, uint64_t fileSize, const void* expectedExtra, unsigned expectedExtraLength,
                              Header* header) {
    unsigned char word[kFieldSize];
    // Keeps a read error apart from a file that ends in the middle of a word.
    auto readWord = [&](uint32_t* value) {
        const long got = ReadFull(fd, word, sizeof(word));
        if (got < 0) return Fail(FileCipherResult::kReadFailed);
        if (got != static_cast<long>(sizeof(word))) return Fail(FileCipherResult::kBadLength);
        *value = WordFromBytes(word);
        return true;
    };

    if (!readWord(&header->size)) return false;
    header->size ^= m_key.sizeMask;
    // The header alone takes space, so the plaintext must be shorter than the file. With a wrong
    // mask or a foreign file this check often fails first.
    if (header->size >= fileSize) return Fail(FileCipherResult::kBadHeader);

    if (!readWord(&header->keyLength)) return false;
    if (header->keyLength == 0 || header->keyLength > kMaxKeyLength || header->keyLength >= fileSize) {
        return Fail(FileCipherResult::kBadHeader);
    }
    // UnwrapFileKey looks for a NUL, which the cleared buffer supplies after the bytes read;
    // kMaxKeyLength must therefore stay below the buffer size.
    std::memset(m_keyText, 0, sizeof(m_keyText));
    const long got = ReadFull(fd, m_keyText, header->keyLength);
    if (got < 0) return Fail(FileCipherResult::kReadFailed);
    if (got != static_cast<long>(header->keyLength)) return Fail(FileCipherResult::kBadLength);
    if (!UnwrapFileKey(m_keyText)) return Fail(FileCipherResult::kBadKey);

    if (!readWord(&header->extraLength)) return false;
    // The lengths must agree exactly, so a caller expecting no check block cannot open a file that
    // has one.
    if (header->extraLength != expectedExtraLength) return Fail(FileCipherResult::kCheckMismatch);
    if (header->extraLength != 0 && expectedExtra == nullptr) return Fail(FileCipherResult::kBadArgument);

    // Valid files end exactly after their last chunk; anything else was cut
    // short or added to, and would otherwise be read as garbage.
    const uint64_t expected =
        3ull * kFieldSize + header->keyLength + Pad16(header->extraLength) + DataLength(header->size);
    // With chunks larger than 100 bytes, a 100-byte plaintext, a key text of 256 and a check block
    // of 20 make 12 + 256 + 32 + 112 = 412 bytes.
    if (expected != fileSize) return Fail(FileCipherResult::kBadLength);
    return true;
}

// Must follow ReadHeader directly and reads the padded block to its end, which leaves the
// descriptor at the data. With length 0 it reads nothing and does not touch expected. The chunk
// buffer needs kChunkSize bytes.
bool CFileEncrypt::CompareCheckBlock(int fd, BlowfishCipher& blowfish, unsigned extraLength, const void* expected,
                                     unsigned char* chunk) {
    const uint64_t padded = Pad16(extraLength);
    for (uint64_t compared = 0; compared < padded;) {
        const unsigned want = padded - compared < kChunkSize ? static_cast<unsigned>(padded - compared) : kChunkSize;
        if (ReadFull(fd, chunk, want) != static_cast<long>(want)) return Fail(FileCipherResult::kReadFailed);
        blowfish.Decrypt(chunk, want, BlowfishCipher::kModeECB);
        // Only the real bytes are compared: for a length of 20, 32 bytes are read and deciphered
        // but 20 compared.
        const uint64_t n = extraLength - compared < want ? extraLength - compared : want;
        if (std::memcmp(chunk, static_cast<const unsigned char*>(expected) + compared, n) != 0) {
            return Fail(FileCipherResult::kCheckMismatch);
        }
        compared += want;
    }
    return true;
}

// Returns the plaintext length and hands over a malloc block that the caller must free. An empty
// file also returns 0, but with *out set and the result kOk; on failure *out is not written.
unsigned CFileEncrypt::DecryptToMemory(const char16_t* path, char** out, const void* expectedExtra,
                                       unsigned expectedExtraLength) {
    m_lastResult = FileCipherResult::kOk;
    if (path == nullptr || out == nullptr) {
        Fail(FileCipherResult::kBadArgument);
        return 0;
    }
    m_random.Stir(static_cast<uint32_t>(std::rand()));

    uint64_t fileSize = 0;
    FileHandle in(OpenRegularFile(ToUtf8(path), &fileSize));
    if (!in.valid()) {
        Fail(FileCipherResult::kOpenFailed);
        return 0;
    }
    Header header;
    // Set up before the key is read, so that every return from here on clears it.
    Wipe wipeKey{m_keyText, sizeof(m_keyText)};
    if (!ReadHeader(in.get(), fileSize, expectedExtra, expectedExtraLength, &header)) return 0;
    const unsigned keyLength = static_cast<unsigned>(std::strlen(m_keyText));
    BlowfishCipher blowfish(reinterpret_cast<const unsigned char*>(m_keyText), keyLength, nullptr);

    std::vector<unsigned char> chunk(kChunkSize);
    if (!CompareCheckBlock(in.get(), blowfish, header.extraLength, expectedExtra, chunk.data())) {
        return 0;
    }

    // The cast comes before the addition, so a size close to the 32-bit limit does not wrap where
    // size_t is wider. The extra room holds the ending NUL.
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(header.size) + 16));
    if (block == nullptr) {
        Fail(FileCipherResult::kOutOfMemory);
        return 0;
    }
    uint32_t done = 0;
    while (done < header.size) {
        const uint32_t rest = header.size - done;
        // The last piece is read with its padding but copied without it: a rest of 100 reads 112
        // bytes and keeps 100.
        const unsigned want = rest < kChunkSize ? static_cast<unsigned>(Pad16(rest)) : kChunkSize;
        if (ReadFull(in.get(), chunk.data(), want) != static_cast<long>(want)) {
            std::free(block);
            Fail(FileCipherResult::kReadFailed);
            return 0;
        }
        blowfish.Decrypt(chunk.data(), want, BlowfishCipher::kModeECB);
        const unsigned n = rest < want ? rest : want;
        std::memcpy(block + done, chunk.data(), n);
        done += n;
    }
    // Lets the block be used as a C string; this byte is not part of the returned length.
    block[header.size] = '\0';
    *out = block;
    return header.size;
}

// Takes the same steps as DecryptToMemory but writes chunk by chunk, so the plaintext is never
// held whole in memory.
bool CFileEncrypt::DecryptFile(const char16_t* source, const char16_t* target, const void* expectedExtra,
                               unsigned expectedExtraLength) {
    m_lastResult = FileCipherResult::kOk;
    if (source == nullptr) return Fail(FileCipherResult::kBadArgument);
    m_random.Stir(static_cast<uint32_t>(std::rand()));

    const std::string sourcePath = ToUtf8(source);
    std::string outPath;
    const bool inPlace = OutputPath(sourcePath, target, &outPath);

    uint64_t fileSize = 0;
    FileHandle in(OpenRegularFile(sourcePath, &fileSize));
    if (!in.valid()) return Fail(FileCipherResult::kOpenFailed);
    Header header;
    Wipe wipeKey{m_keyText, sizeof(m_keyText)};
    if (!ReadHeader(in.get(), fileSize, expectedExtra, expectedExtraLength, &header)) return false;
    BlowfishCipher blowfish(reinterpret_cast<const unsigned char*>(m_keyText),
                            static_cast<unsigned>(std::strlen(m_keyText)), nullptr);
    std::vector<unsigned char> chunk(kChunkSize);
    if (!CompareCheckBlock(in.get(), blowfish, header.extraLength, expectedExtra, chunk.data())) {
        return false;
    }

    // Created only once the key and check block have been accepted, so a wrong file does not empty
    // an existing target.
    FileHandle out(CreateOutput(outPath));
    if (!out.valid()) return Fail(FileCipherResult::kCreateFailed);
    uint32_t done = 0;
    bool ok = true;
    while (ok && done < header.size) {
        const uint32_t rest = header.size - done;
        const unsigned want = rest < kChunkSize ? static_cast<unsigned>(Pad16(rest)) : kChunkSize;
        if (ReadFull(in.get(), chunk.data(), want) != static_cast<long>(want)) {
            ok = Fail(FileCipherResult::kReadFailed);
            break;
        }
        blowfish.Decrypt(chunk.data(), want, BlowfishCipher::kModeECB);
        const unsigned n = rest < want ? rest : want;
        if (!WriteFull(out.get(), chunk.data(), n)) {
            ok = Fail(FileCipherResult::kWriteFailed);
            break;
        }
        done += n;
    }
    in.Close();
    // Closing comes before the rename, and its error counts only when nothing failed earlier, so
    // the first reason is kept.
    if (!out.Close() && ok) ok = Fail(FileCipherResult::kWriteFailed);
    ok = ok && done == header.size;

    if (inPlace) {
        // Until this rename the enciphered source is unchanged, and a failure only removes the
        // .bak file.
        if (ok && std::rename(outPath.c_str(), sourcePath.c_str()) != 0) {
            ok = Fail(FileCipherResult::kReplaceFailed);
        }
        if (!ok) ::unlink(outPath.c_str());
    }
    return ok;
}

// Gives an upper-rounded figure for the space the output takes on the target's file system. 0
// means that no figure can be given, because of a null argument, a failed query or a total beyond
// 32 bits.
unsigned CFileEncrypt::EstimateEncryptedSize(const char16_t* file, const char16_t* targetPath, unsigned extraLength) {
    if (file == nullptr || targetPath == nullptr) return 0;
    struct stat st;
    if (::stat(ToUtf8(file).c_str(), &st) != 0) return 0;
    std::string target = ToUtf8(targetPath);
    struct statvfs fs;
    if (::statvfs(target.c_str(), &fs) != 0) {
        // A file still to be made: ask about the folder it goes into.
        const size_t slash = target.find_last_of('/');
        // /data/out.bin asks about /data, /out.bin about the root and a bare out.bin about the
        // current folder.
        target = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
        if (::statvfs(target.c_str(), &fs) != 0) return 0;
    }
    // f_frsize is the unit in which space is allotted; f_bsize stands in when a file system leaves
    // it at 0.
    const uint64_t sector = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    if (sector == 0) return 0;
    const uint64_t raw = 3ull * kFieldSize + 512 + Pad16(extraLength) + Pad16(static_cast<uint64_t>(st.st_size));
    // For 1000 bytes without a check block, raw is 12 + 512 + 0 + 1008 = 1532; with units of 4096
    // that rounds up to 4096, and the total is 12288.
    const uint64_t total = (raw + sector - 1) / sector * sector + 8192;
    return total > 0xFFFFFFFFu ? 0 : static_cast<unsigned>(total);
}

}  // namespace GRAINLIB
