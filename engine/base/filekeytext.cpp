/*
 * Turns "name = hexadecimal value" text into a FileCipherKey and refuses one whose public half is
 * unusable. ReadPublicFileKey chains the steps: ReadFileKeyText loads the file, ParseFileKeyText
 * fills a local key over a given base, and PublicHalfProblem judges the result. The caller's key
 * is assigned only after every step has succeeded, so a failure leaves it as it was. Failures
 * travel as false plus an optional reason text.
 */
#include "base/filekeytext.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/bignumber.h"

namespace GRAINLIB {

namespace {

// A key file holds a few hundred characters; anything far larger is not one.
constexpr long long kMaxKeyFileSize = 64 * 1024;

// Returns false in every case, so a caller can report and fail in one expression; in the parser,
// assigning the result to ok also ends the loop.
bool SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

void Wipe(std::string& s) { std::fill(s.begin(), s.end(), '\0'); }

std::string Trim(const std::string& s) {
    // The carriage return is in the set because getline strips only the newline, so files with
    // CRLF endings parse the same.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool IsHex(const std::string& s) {
    // all_of is true for an empty range, so the explicit test is what rejects an entry such as
    // "modulus =".
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsHexDigitCode(uint8_t m) { return (m >= '0' && m <= '9') || (m >= 'A' && m <= 'F'); }

// The checks the cipher makes before using a public half, as a reason.
const char* PublicHalfProblem(const FileCipherKey& key) {
    if (key.modulus.empty()) return "no modulus";
    if (key.publicExponent.empty()) return "no public-exponent";
    CBigNumber n;
    if (n.FromHexString(key.modulus.c_str()) != 1 || n.Bits() < 512 || n.ModWord(2) == 0) {
        return "modulus must be an odd number of 512 bits or more";
    }
    CBigNumber e;
    if (e.FromHexString(key.publicExponent.c_str()) != 1 || e.Bits() > 32 || e.CompareWord(3) < 0 ||
        e.ModWord(2) == 0) {
        return "public-exponent must be an odd number from 3 up to 32 bits";
    }
    // The mask is XORed into each character of the wrapped text, which is handled as
    // NUL-terminated. A mask of 41 (the code of 'A') would turn every 'A' into 0 and cut the text
    // short.
    if (IsHexDigitCode(key.keyTextMask)) return "key-text-mask must not be the code of a hexadecimal digit";
    return nullptr;
}

}  // namespace

// Entries overwrite the copy of base, so absent ones keep the base value and the last of a
// repeated entry wins. Parsing stops at the first bad line.
bool ParseFileKeyText(std::string_view text, const FileCipherKey& base, FileCipherKey* key, std::string* error) {
    FileCipherKey parsed = base;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    bool ok = true;
    while (ok && std::getline(lines, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        const std::string name = eq == std::string::npos ? line : Trim(line.substr(0, eq));
        // A line without '=' gets an empty value, so a bare known name fails as not hexadecimal.
        std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        const std::string where = "line " + std::to_string(number) + ": ";
        if (name != "modulus" && name != "public-exponent" && name != "private-exponent" && name != "size-mask" &&
            name != "key-text-mask") {
            // The name may be a value pasted on its own line: never echoed.
            ok = SetError(error, where + "unknown entry");
        } else if (!IsHex(value)) {
            ok = SetError(error, where + "value of \"" + name + "\" is not hexadecimal");
        } else if (name == "modulus") {
            parsed.modulus = Upper(value);
        } else if (name == "public-exponent") {
            parsed.publicExponent = Upper(value);
        } else if (name == "private-exponent") {
            parsed.privateExponent = Upper(value);
        } else if (name == "size-mask" && value.size() <= 8) {
            parsed.sizeMask = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
        } else if (name == "key-text-mask" && value.size() <= 2) {
            parsed.keyTextMask = static_cast<uint8_t>(std::strtoul(value.c_str(), nullptr, 16));
        } else {
            ok = SetError(error, where + "value of \"" + name + "\" is too long");
        }
        Wipe(value);
        Wipe(line);
    }
    if (ok) {
        if (const char* problem = PublicHalfProblem(parsed)) ok = SetError(error, problem);
    }
    if (ok) *key = parsed;
    Wipe(parsed.privateExponent);
    return ok;
}

bool ReadFileKeyText(const std::string& path, std::string* text, std::string* error) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return SetError(error, "key file " + path + " not found");
    if (!S_ISREG(st.st_mode)) return SetError(error, "key file " + path + " is not a regular file");
    if (st.st_size > kMaxKeyFileSize) return SetError(error, "key file " + path + " is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return SetError(error, "cannot read key file " + path);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size is tested again because the file can grow between stat and the read.
    if (in.bad() || static_cast<long long>(text->size()) > kMaxKeyFileSize) {
        Wipe(*text);
        text->clear();
        return SetError(error, "cannot read key file " + path);
    }
    return true;
}

bool ReadPublicFileKey(const std::string& path, FileCipherKey* key, std::string* error) {
    std::string text;
    if (!ReadFileKeyText(path, &text, error)) return false;
    // No built-in modulus or exponent to fall back on: a file naming neither
    // would quietly be the built-in key.
    FileCipherKey base = DefaultFileCipherKey();
    // Emptied so that PublicHalfProblem reports a missing entry; the two masks keep their defaults
    // unless the file sets them.
    base.modulus.clear();
    base.publicExponent.clear();
    FileCipherKey parsed;
    const bool ok = ParseFileKeyText(text, base, &parsed, error);
    Wipe(text);
    if (!ok) return false;
    // The file may name a private exponent, but callers of this function receive only the public
    // half.
    Wipe(parsed.privateExponent);
    parsed.privateExponent.clear();
    *key = parsed;
    return true;
}

}  // namespace GRAINLIB
