#include "base/xmlparse.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// More than the three bytes the parser may step past the text's end.
constexpr size_t kSpareNuls = 8;

// The text up to its first NUL (at most `size` bytes), then spare NULs.
std::string TerminatedCopy(const char* text, size_t size) {
    const size_t n = text != nullptr ? strnlen(text, size) : 0;
    std::string copy(n + kSpareNuls, '\0');
    if (n > 0) std::memcpy(&copy[0], text, n);
    return copy;
}

// How many bytes the parser read: its end, or the whole text when it ran
// out of text (it returns null then).
size_t Used(const char* end, const std::string& copy) {
    const size_t n = std::strlen(copy.c_str());
    if (end == nullptr) return n;
    const size_t at = static_cast<size_t>(end - copy.c_str());
    return at < n ? at : n;
}

// Skips white space and UTF-8 byte-order marks the way the parser does.
const char* SkipWhiteSpace(const char* p) {
    while (*p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
            p += 3;
        } else if (u[0] == 0xEF && u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)) {
            p += 3;
        } else if (std::isspace(u[0])) {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

// The system's TinyXML is built with assertions on, and its element parser
// asserts (aborting the process) on a '<' with nothing but white space after
// it. Such text is malformed anyway, so it is refused before it gets there.
bool HasElementStart(const char* text) {
    const char* p = SkipWhiteSpace(text);
    if (*p != '<') return false;
    return *SkipWhiteSpace(p + 1) != '\0';
}

}  // namespace

bool XmlParseDocument(TiXmlDocument& doc, const char* text, size_t size, size_t* used) {
    doc.Clear();
    const std::string copy = TerminatedCopy(text, size);
    const char* end = doc.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (used != nullptr) *used = Used(end, copy);
    return !doc.Error();
}

bool XmlParseElement(TiXmlElement& element, const char* text, size_t size, size_t* used) {
    const std::string copy = TerminatedCopy(text, size);
    if (!HasElementStart(copy.c_str())) return false;
    const char* end = element.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (end == nullptr) return false;
    if (used != nullptr) *used = Used(end, copy);
    return true;
}

bool XmlLoadDocument(TiXmlDocument& doc, const std::string& path, size_t maxBytes) {
    doc.Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) return false;
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(&text[0], size)) return false;
    // CR LF and lone CR become LF, as the parser's own file loading does.
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            text[out++] = text[i];
        }
    }
    return XmlParseDocument(doc, text.data(), out);
}
