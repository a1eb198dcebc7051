/*
 * Makes, reads and checks RSA key files and enciphers data files with them. RunTool picks one of
 * two paths: genkey draws two primes, derives a key and writes it to a new file, while encipher
 * loads a key, writes the enciphered file and opens it again with the private exponent left out.
 * On both paths a key must pass CheckKeyPair, which tries the two exponents against each other,
 * before the caller gets it. Failures come back as false with a text that RunTool prints.
 */
#include "datafile/datafilecipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>

#include "base/bignumber.h"
#include "base/filekeytext.h"
#include "base/rsa.h"
#include "base/textconv.h"

namespace datafile {

namespace {

constexpr uint32_t kPublicExponent = 0x11;
constexpr unsigned kPrimeBytes = 64;  // two 512-bit primes, a 1024-bit modulus

// The result is false in all cases, so a caller can report and fail in one return statement; a
// null error just drops the text.
bool SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// A 1024-bit number has 256 digits and gets 260 characters, which leaves room for a rounded-up
// digit and the terminator.
std::string HexText(const CBigNumber& n) {
    std::vector<char> buffer(n.Bits() / 4 + 4);
    n.ToHexString(buffer.data(), static_cast<unsigned>(buffer.size()));
    return buffer.data();
}

// UTF-16 never needs more units than UTF-8 has bytes, so the buffer holds the whole text; a failed
// conversion gives an empty string.
std::u16string ToWide(const std::string& text) {
    std::vector<char16_t> buffer(text.size() + 2);
    if (Utf8ToWide(text.c_str(), buffer.data(), static_cast<int>(buffer.size())) == 0) return std::u16string();
    return buffer.data();
}

// An empty file succeeds with empty content; bad() tells a read error from the normal end of the
// file.
bool ReadWhole(const std::string& path, std::string* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Device and inode decide, so links and different spellings of one file count as the same. If
// either path cannot be examined, such as a target not created yet, the texts are compared
// instead.
bool SamePath(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool RandomPrime(std::random_device& device, CBigNumber* prime) {
    unsigned char bytes[kPrimeBytes];
    for (unsigned i = 0; i < kPrimeBytes; i += 4) {
        const uint32_t word = device();
        std::memcpy(bytes + i, &word, 4);
    }
    // Each prime is then at least 0.75 * 2^512, so the product is at least 0.5625 * 2^1024, which
    // is above 2^1023.
    bytes[0] |= 0xC0;  // two top bits: the product has exactly 1024 bits
    bytes[kPrimeBytes - 1] |= 1;
    prime->SetWord(0);
    prime->InsertBigBytes(bytes, kPrimeBytes, 0);
    std::memset(bytes, 0, sizeof(bytes));
    const uint32_t exponents[] = {kPublicExponent, 0};
    // A result that is no longer 512 bits long is refused, because the length of the modulus rests
    // on it.
    return prime->PrimeGen(nullptr, nullptr, exponents) >= 0 && prime->Bits() == 8 * kPrimeBytes;
}

}  // namespace

// Proves the pair by use: a short text wrapped with the private exponent must come back unchanged
// through the public one.
bool CheckKeyPair(const GRAINLIB::FileCipherKey& key, std::string* error) {
    GRAINLIB::CRSA rsa;
    if (rsa.n().FromHexString(key.modulus.c_str()) != 1 || rsa.n().Bits() < 512 ||
        rsa.e().FromHexString(key.publicExponent.c_str()) != 1 ||
        rsa.d().FromHexString(key.privateExponent.c_str()) != 1 || rsa.d() == 0) {
        return SetError(error, "key numbers are missing or not hexadecimal");
    }
    const uint8_t m = key.keyTextMask;
    if ((m >= '0' && m <= '9') || (m >= 'A' && m <= 'F')) {
        return SetError(error, "key-text mask must not be the code of a hexadecimal digit");
    }
    static const unsigned char kProbe[] = "key pair probe";
    CBigNumber wrapped;
    unsigned char opened[64] = {};
    // The order matters: the 14 probe bytes are compared only once the opened length is known to
    // be exactly 14.
    if (rsa.PrivateEncrypt(wrapped, kProbe, sizeof(kProbe) - 1) != 0 ||
        rsa.PublicDecrypt(opened, sizeof(opened), wrapped) != static_cast<int>(sizeof(kProbe) - 1) ||
        std::memcmp(opened, kProbe, sizeof(kProbe) - 1) != 0) {
        return SetError(error, "private exponent does not match the modulus and public exponent");
    }
    return true;
}

// Works on a local copy, so *key keeps its old value when parsing or the check fails.
bool ParseKeyText(const std::string& text, GRAINLIB::FileCipherKey* key, std::string* error) {
    GRAINLIB::FileCipherKey parsed;
    if (!GRAINLIB::ParseFileKeyText(text, GRAINLIB::DefaultFileCipherKey(), &parsed, error)) return false;
    const bool ok =
        parsed.privateExponent.empty() ? SetError(error, "no private-exponent") : CheckKeyPair(parsed, error);
    if (ok) *key = parsed;
    // Overwrites this copy of the secret before its memory is released; on success *key still
    // holds the exponent.
    std::fill(parsed.privateExponent.begin(), parsed.privateExponent.end(), '\0');
    return ok;
}

bool ReadKeyFile(const std::string& path, GRAINLIB::FileCipherKey* key, std::string* error) {
    std::string text;
    if (!GRAINLIB::ReadFileKeyText(path, &text, error)) return false;
    const bool ok = ParseKeyText(text, key, error);
    // The text contains the private exponent, so it is overwritten whether or not it parsed.
    std::fill(text.begin(), text.end(), '\0');
    return ok;
}

std::string FormatKeyText(const GRAINLIB::FileCipherKey& key) {
    char masks[64];
    std::snprintf(masks, sizeof(masks), "size-mask=%08X\nkey-text-mask=%02X\n", key.sizeMask, key.keyTextMask);
    return "# Velmora data-file key. Private: keep it out of the source tree and the client.\n"
           "modulus=" +
           key.modulus + "\npublic-exponent=" + key.publicExponent + "\nprivate-exponent=" + key.privateExponent +
           "\n" + masks;
}

bool WriteKeyFile(const std::string& path, const GRAINLIB::FileCipherKey& key, std::string* error) {
    // O_EXCL makes the call fail on an existing path, so an older key cannot be lost, and the mode
    // applies from the moment the file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return SetError(error, "cannot create " + path + " (it must not exist yet)");
    std::string text = FormatKeyText(key);
    // A short write counts as a failure, as half a key is of no use.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    std::fill(text.begin(), text.end(), '\0');
    // close comes first in the condition so that the descriptor is released even after a failed
    // write. The file removed below is the one this call created.
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return SetError(error, "cannot write " + path);
    }
    return true;
}

bool GenerateKey(GRAINLIB::FileCipherKey* key, std::string* error) {
    std::random_device device;
    GRAINLIB::CRSA rsa;
    // Draws both primes again in the unlikely case that they are equal.
    do {
        if (!RandomPrime(device, &rsa.p()) || !RandomPrime(device, &rsa.q())) {
            return SetError(error, "prime search failed");
        }
    } while (rsa.p().Compare(rsa.q()) == 0);
    int code = 0;
    if (rsa.MakeKeyFromPrimes(kPublicExponent, &code) != 1 || rsa.n().Bits() != 16 * kPrimeBytes) {
        return SetError(error, "key derivation failed");
    }
    // Starts from the built-in key so that the entries not set below, the masks among them, keep
    // their built-in values.
    GRAINLIB::FileCipherKey made = GRAINLIB::DefaultFileCipherKey();
    made.modulus = HexText(rsa.n());
    made.publicExponent = HexText(rsa.e());
    made.privateExponent = HexText(rsa.d());
    if (!CheckKeyPair(made, error)) return false;
    *key = made;
    return true;
}

bool EncipherDataFile(const std::string& source, const std::string& target, const GRAINLIB::FileCipherKey& key,
                      std::string* error) {
    // The plain bytes stay in memory for the comparison at the end, since working in place
    // replaces the source.
    std::string plain;
    if (!ReadWhole(source, &plain)) return SetError(error, "cannot read " + source);
    const bool inPlace = SamePath(source, target);
    const std::u16string wideSource = ToWide(source);
    const std::u16string wideTarget = ToWide(target);

    GRAINLIB::CFileEncrypt cipher(key);
    // A null target asks for enciphering in place.
    if (!cipher.Encrypt(wideSource.c_str(), inPlace ? nullptr : wideTarget.c_str(), nullptr, 0)) {
        // In place the target is the source itself, so it must not be removed here.
        if (!inPlace) ::unlink(target.c_str());
        return SetError(error,
                        std::string("enciphering failed: ") + GRAINLIB::FileCipherResultText(cipher.LastResult()));
    }

    // Read it back as the client would, with the public half only.
    GRAINLIB::FileCipherKey publicHalf = key;
    publicHalf.privateExponent.clear();
    GRAINLIB::CFileEncrypt reader(publicHalf);
    char* back = nullptr;
    const unsigned size = reader.DecryptToMemory(wideTarget.c_str(), &back, nullptr, 0);
    // The result code is tested as well as the size, because a size of 0 is also right for an
    // empty file; memcmp is then skipped.
    const bool same = reader.LastResult() == GRAINLIB::FileCipherResult::kOk && size == plain.size() &&
                      (size == 0 || std::memcmp(back, plain.data(), size) == 0);
    std::free(back);
    if (!same) return SetError(error, "the enciphered file does not read back");
    return true;
}

// Returns 0 on success, 1 when the work failed and 2 for a wrong command line. args must not
// include the program name.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage =
        "usage: velmora-datafile encipher (--key-file FILE | --private-exponent HEX) INPUT OUTPUT\n"
        "       velmora-datafile genkey KEYFILE\n"
        "INPUT may equal OUTPUT. A private exponent alone pairs with the client's built-in modulus.\n";
    std::string error;
    if (args.size() == 2 && args[0] == "genkey") {
        GRAINLIB::FileCipherKey key;
        if (!GenerateKey(&key, &error) || !WriteKeyFile(args[1], key, &error)) {
            err << "velmora-datafile: " << error << "\n";
            return 1;
        }
        // Only the public half is printed, and only after the key file has been written.
        out << "# public half for the client build\nmodulus=" << key.modulus
            << "\npublic-exponent=" << key.publicExponent << "\n";
        return 0;
    }
    if (args.size() == 5 && args[0] == "encipher" && (args[1] == "--key-file" || args[1] == "--private-exponent")) {
        GRAINLIB::FileCipherKey key;
        // A bare exponent goes through the key-file parser as a one-line text, so the modulus and
        // public exponent take their built-in values and the pair is checked in the same way.
        const bool loaded = args[1] == "--key-file" ? ReadKeyFile(args[2], &key, &error)
                                                    : ParseKeyText("private-exponent=" + args[2], &key, &error);
        if (!loaded || !EncipherDataFile(args[3], args[4], key, &error)) {
            err << "velmora-datafile: " << error << "\n";
            return 1;
        }
        return 0;
    }
    err << usage;
    return 2;
}

}  // namespace datafile
