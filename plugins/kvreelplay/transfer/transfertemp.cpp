/*
 * Gives the transfers scratch folders, path checks and conversions between UTF-8 and UTF-16. A
 * folder made here lasts until someone passes its path to the removal function; nothing deletes it
 * by itself. File system failures come back as an empty string, false or -1. Comparison without
 * case runs both texts through the lower-casing function first.
 */
#include "transfertemp.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <vector>

namespace kvreelplay {

std::string MakePrivateTempFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable copy that
    // ends in a null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return std::string();  // mkdtemp makes it 0700
    return std::string(buffer.data()) + "/";
}

void RemoveFolderTree(const std::string& folder) {
    // Accepts the empty result of a failed MakePrivateTempFolder.
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

bool CreateParentFolders(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    std::error_code ec;
    std::filesystem::create_directories(path.substr(0, slash), ec);
    // The result rests on this check, because create_directories also returns false when the
    // folder was already there.
    return std::filesystem::is_directory(path.substr(0, slash), ec);
}

int64_t PlainFileSize(const std::string& path) {
    struct stat st;
    // An empty file has size 0, so a missing file, a folder or a link needs the separate value -1.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::u16string U16FromUtf8(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte that starts no sequence, or one cut off by the end of the text, becomes U+FFFD,
        // and reading resumes at the next byte.
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
            // Bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            n = 4;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

std::string Utf8FromU16(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            // Steps over the low half, which is already part of cp.
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string LowerU16(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& c : out) {
        // Half of a surrogate pair is no letter by itself, so characters above U+FFFF keep their
        // case.
        if (c >= 0xD800 && c < 0xE000) continue;
        // One unit maps to one unit under the current C locale, so the length stays the same.
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return out;
}

bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b) { return LowerU16(a) == LowerU16(b); }

}  // namespace kvreelplay
