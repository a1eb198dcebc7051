/*
 * Reads and writes named child elements of a TinyXML tree in two layouts. The text family keeps a
 * value as the child's text node, the message family in its "val" attribute; further helpers
 * handle the id, ver and seq attributes of a message element. Writers convert to UTF-8 before
 * storing, and typed readers first find the UTF-8 text and then convert it. Readers return null
 * when nothing is found, and otherwise mostly a pointer into the tree, which the caller must not
 * free or use after that node changes or goes away.
 */
#include "base/xmlhelpers.h"

#include <tinyxml.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/textconv.h"
#include "base/xmlparse.h"
#include "platform/comguid.h"

namespace {

// Bounds converted text in the A and W writers of the text family; the message family sizes a heap
// buffer instead.
constexpr int kConvertBuffer = 1024;
constexpr int kGuidUnits = 64;
// Lets firstNodeText tell an empty value from a missing one, which is null.
const char kEmpty[] = "";

// Numbers are written and read without the process locale: Qt sets the
// user's locale at start-up, and a decimal comma must not reach the files.
void formatFloat(double value, char* out, size_t size) {
    // One byte is held back for the terminator. 2.5 becomes "2.500"; a value that does not fit
    // becomes an empty string.
    auto r = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, 3);
    *(r.ec == std::errc() ? r.ptr : out) = '\0';
}

double parseFloat(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand.
    if (*text == '+') ++text;
    double v = 0.0;
    auto r = std::from_chars(text, text + std::strlen(text), v);
    // Trailing characters are ignored, so "1.5x" gives 1.5; text without a number, or a number out
    // of range, gives 0.
    return r.ec == std::errc() ? v : 0.0;
}

int parseInt(const char* text) {
    // strtoll saturates at its own limits, so even longer numbers reach the clamps below:
    // "3000000000" gives INT_MAX. Text without digits gives 0.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The braced upper-case form as UTF-8; false when the GUID is null.
bool guidText(const GUID* value, char* out, int size) {
    if (!value) return false;
    char16_t wide[kGuidUnits];
    if (platform::StringFromGUID2(*value, wide, kGuidUnits) == 0) return false;
    return WideToUtf8(wide, out, size) != 0;
}

TiXmlElement* appendChild(TiXmlElement* parent, const char* name) {
    TiXmlElement child(name);
    // TinyXML inserts a copy and returns it. Callers must set attributes on the returned element,
    // as the local one is discarded.
    TiXmlNode* node = parent->InsertEndChild(child);
    return node ? node->ToElement() : nullptr;
}

TiXmlElement* namedChild(TiXmlElement* parent, const char* name) {
    // The null checks here are what lets callers pass parent and name on unchecked.
    return parent && name ? parent->FirstChildElement(name) : nullptr;
}

const TiXmlElement* namedChild(const TiXmlElement* parent, const char* name) {
    return parent && name ? parent->FirstChildElement(name) : nullptr;
}

// The value of the element's first child node.
const char* firstNodeText(const TiXmlElement* element) {
    if (!element) return nullptr;
    const TiXmlNode* node = element->FirstChild();
    if (!node) return nullptr;
    // The node type is not checked: if the first child is an element, its tag name is returned.
    const char* v = node->Value();
    return (v && *v) ? v : kEmpty;
}

const char* valAttribute(const TiXmlElement* parent, const char* name) {
    const TiXmlElement* child = namedChild(parent, name);
    // Null stands for a missing child as well as for a child without the attribute.
    return child ? child->Attribute("val") : nullptr;
}

// UTF-16 to UTF-8 in a heap buffer of three bytes per unit plus two.
std::unique_ptr<char[]> wideValue(const char16_t* text) {
    // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two
    // units. Four units thus get 14 bytes.
    size_t size = 3 * static_cast<size_t>(WideLength(text)) + 2;
    // The size is passed on as an int below, so a larger one is refused here.
    if (size > INT_MAX) return nullptr;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (buffer && WideToUtf8(text, buffer.get(), static_cast<int>(size)) == 0) buffer.reset();
    return buffer;
}

// The converted forms of the text family hand their UTF-8 text to `put`
// (XmlAddText or XmlSetText); nothing is put when the value cannot be converted.
using PutText = void (*)(TiXmlElement*, const char*, const char*);

void putAnsi(PutText put, TiXmlElement* parent, const char* name, const char* value) {
    char buffer[kConvertBuffer];
    if (AnsiToUtf8(value, buffer, kConvertBuffer)) put(parent, name, buffer);
}

void putWide(PutText put, TiXmlElement* parent, const char* name, const char16_t* value) {
    char buffer[kConvertBuffer];
    if (WideToUtf8(value, buffer, kConvertBuffer)) put(parent, name, buffer);
}

void putInt(PutText put, TiXmlElement* parent, const char* name, int value) {
    // The temporary string lives until put returns, and put stores a copy.
    put(parent, name, std::to_string(value).c_str());
}

void putFloat(PutText put, TiXmlElement* parent, const char* name, double value) {
    // The largest double has 309 digits before the point; with sign, point and three decimals that
    // makes 314 characters.
    char buffer[400];
    formatFloat(value, buffer, sizeof(buffer));
    put(parent, name, buffer);
}

void putGuid(PutText put, TiXmlElement* parent, const char* name, const GUID* value) {
    char buffer[kGuidUnits];
    if (guidText(value, buffer, kGuidUnits)) put(parent, name, buffer);
}

// The "val" attribute of a message element from UTF-16 text or a GUID; 0
// when the value cannot be converted.
int setWideVal(TiXmlElement* child, const char16_t* text) {
    auto utf8 = wideValue(text);
    if (!utf8) return 0;
    child->SetAttribute("val", utf8.get());
    return 1;
}

int setGuidVal(TiXmlElement* child, const GUID* value) {
    char buffer[kGuidUnits];
    if (!guidText(value, buffer, kGuidUnits)) return 0;
    child->SetAttribute("val", buffer);
    return 1;
}

}  // namespace

// ---- Text family, writing -------------------------------------------------

void XmlAddText(TiXmlElement* parent, const char* name, const char* value) {
    if (!parent || !name || !value) return;
    TiXmlElement child(name);
    // The text must be added before the child goes into the parent, because the parent receives a
    // copy.
    child.InsertEndChild(TiXmlText(value));
    parent->InsertEndChild(child);
}

void XmlAddTextA(TiXmlElement* parent, const char* name, const char* value) {
    putAnsi(XmlAddText, parent, name, value);
}

void XmlAddTextW(TiXmlElement* parent, const char* name, const char16_t* value) {
    putWide(XmlAddText, parent, name, value);
}

void XmlAddTextInt(TiXmlElement* parent, const char* name, int value) { putInt(XmlAddText, parent, name, value); }

void XmlAddTextFloat(TiXmlElement* parent, const char* name, double value) {
    putFloat(XmlAddText, parent, name, value);
}

void XmlAddTextGuid(TiXmlElement* parent, const char* name, const GUID* value) {
    putGuid(XmlAddText, parent, name, value);
}

// Changes the first child of that name, or adds one if there is none, so repeated calls do not
// pile up elements. Later children with the same name stay as they are.
void XmlSetText(TiXmlElement* parent, const char* name, const char* value) {
    if (!parent || !name || !value) return;
    TiXmlElement* child = parent->FirstChildElement(name);
    if (!child) {
        XmlAddText(parent, name, value);
        return;
    }
    TiXmlNode* first = child->FirstChild();
    // Only a leading text node is overwritten in place; an element without children gets a new
    // text node.
    if (first && first->ToText()) {
        first->SetValue(value);
    } else {
        child->InsertEndChild(TiXmlText(value));
    }
}

void XmlSetTextA(TiXmlElement* parent, const char* name, const char* value) {
    putAnsi(XmlSetText, parent, name, value);
}

void XmlSetTextW(TiXmlElement* parent, const char* name, const char16_t* value) {
    putWide(XmlSetText, parent, name, value);
}

void XmlSetTextInt(TiXmlElement* parent, const char* name, int value) { putInt(XmlSetText, parent, name, value); }

void XmlSetTextFloat(TiXmlElement* parent, const char* name, double value) {
    putFloat(XmlSetText, parent, name, value);
}

void XmlSetTextGuid(TiXmlElement* parent, const char* name, const GUID* value) {
    putGuid(XmlSetText, parent, name, value);
}

// ---- Text family, reading -------------------------------------------------

const char* XmlGetText(const TiXmlElement* parent, const char* name) { return firstNodeText(namedChild(parent, name)); }

// Starts after the given element, so repeated elements can be read in turn. It returns the text
// and not the element, so the caller has to advance the sibling itself.
const char* XmlGetNextText(const TiXmlElement* sibling, const char* name) {
    if (!sibling || !name) return nullptr;
    return firstNodeText(sibling->NextSiblingElement(name));
}

const char* XmlGetTextInt(const TiXmlElement* parent, const char* name, int* out) {
    const char* text = XmlGetText(parent, name);
    // A missing element leaves *out unchanged, so a default set by the caller survives; an empty
    // element stores 0.
    if (text && out) *out = parseInt(text);
    return text;
}

const char* XmlGetTextFloat(const TiXmlElement* parent, const char* name, double* out) {
    const char* text = XmlGetText(parent, name);
    // As with the integer form, *out keeps its value when the element is missing and becomes 0
    // when it is empty.
    if (text && out) *out = parseFloat(text);
    return text;
}

const char* XmlGetTextGuid(const TiXmlElement* parent, const char* name, GUID* out) {
    const char* text = XmlGetText(parent, name);
    char16_t wide[kGuidUnits];
    if (!text || Utf8ToWide(text, wide, kGuidUnits) == 0) return nullptr;
    if (out) platform::CLSIDFromString(wide, out);
    return text;
}

const char* XmlGetTextA(const TiXmlElement* parent, const char* name, char* buffer, int size) {
    const char* text = XmlGetText(parent, name);
    if (!text || Utf8ToAnsi(text, buffer, size) == 0) return nullptr;
    // The result is the UTF-8 text in the tree; the converted text is in buffer.
    return text;
}

const char* XmlGetTextW(const TiXmlElement* parent, const char* name, char16_t* buffer, int size) {
    const char* text = XmlGetText(parent, name);
    if (!text || Utf8ToWide(text, buffer, size) == 0) return nullptr;
    return text;
}

const char* XmlCopyText(const TiXmlElement* parent, const char* name, char* buffer, unsigned size) {
    const char* text = XmlGetText(parent, name);
    if (!text || !buffer) return nullptr;
    size_t len = std::strlen(text);
    // Text is never cut short: seven characters need a size of at least 8 for the terminator, and
    // a smaller buffer is left untouched.
    if (len >= size) return nullptr;
    std::memcpy(buffer, text, len + 1);
    // Returns the caller's copy, unlike the other readers here, so the result does not depend on
    // the tree.
    return buffer;
}

// ---- Message family, writing ----------------------------------------------

int XmlAddValue(TiXmlElement* parent, const char* name, const char* text) {
    if (!parent || !name || !text) return 0;
    // Always appends, even if a child of that name exists; XmlSetValue is the call that changes an
    // existing one.
    TiXmlElement* child = appendChild(parent, name);
    if (!child) return 0;
    child->SetAttribute("val", text);
    return 1;
}

int XmlAddValueInt(TiXmlElement* parent, const char* name, int value) {
    if (!parent || !name) return 0;
    TiXmlElement* child = appendChild(parent, name);
    if (!child) return 0;
    child->SetAttribute("val", value);
    return 1;
}

int XmlAddValueW(TiXmlElement* parent, const char* name, const char16_t* text) {
    if (!parent || !name || !text) return 0;
    TiXmlElement* child = appendChild(parent, name);
    return child ? setWideVal(child, text) : 0;
}

int XmlAddValueGuid(TiXmlElement* parent, const char* name, const GUID* value) {
    if (!parent || !name || !value) return 0;
    TiXmlElement* child = appendChild(parent, name);
    return child ? setGuidVal(child, value) : 0;
}

// Unlike XmlSetText, the setters of this family do not create a missing child; they return 0.
int XmlSetValue(TiXmlElement* parent, const char* name, const char* text) {
    TiXmlElement* child = namedChild(parent, name);
    if (!child || !text) return 0;
    child->SetAttribute("val", text);
    return 1;
}

int XmlSetValueInt(TiXmlElement* parent, const char* name, int value) {
    TiXmlElement* child = namedChild(parent, name);
    if (!child) return 0;
    child->SetAttribute("val", value);
    return 1;
}

int XmlSetValueW(TiXmlElement* parent, const char* name, const char16_t* text) {
    TiXmlElement* child = namedChild(parent, name);
    return child && text ? setWideVal(child, text) : 0;
}

int XmlSetValueGuid(TiXmlElement* parent, const char* name, const GUID* value) {
    TiXmlElement* child = namedChild(parent, name);
    return child ? setGuidVal(child, value) : 0;
}

// ---- Message family, reading ----------------------------------------------

const char* XmlGetValue(const TiXmlElement* parent, const char* name, char* buffer, unsigned size) {
    const char* text = valAttribute(parent, name);
    // Without a buffer this is a plain lookup and size is ignored.
    if (!text || !buffer) return text;
    size_t len = std::strlen(text);
    // A value that does not fit with its terminator gives null, the same result as a missing one,
    // and leaves the buffer untouched.
    if (len >= size) return nullptr;
    std::memcpy(buffer, text, len + 1);
    return text;
}

const char* XmlGetValueInt(const TiXmlElement* parent, const char* name, int* out) {
    const TiXmlElement* child = namedChild(parent, name);
    // TinyXML converts the number here, so the clamping in parseInt does not apply.
    return child ? child->Attribute("val", out) : nullptr;
}

const char* XmlGetValueW(const TiXmlElement* parent, const char* name, char16_t* buffer, int size) {
    // A buffer is required here, whereas XmlGetValue accepts null and just returns the text.
    if (!buffer || size == 0) return nullptr;
    const char* text = valAttribute(parent, name);
    if (!text || Utf8ToWide(text, buffer, size) == 0) return nullptr;
    return text;
}

const char* XmlGetValueGuid(const TiXmlElement* parent, const char* name, GUID* out) {
    const char* text = valAttribute(parent, name);
    char16_t wide[kGuidUnits];
    if (!text || Utf8ToWide(text, wide, kGuidUnits) == 0) return nullptr;
    if (out) platform::CLSIDFromString(wide, out);
    return text;
}

// ---- Message element attributes -------------------------------------------

int XmlSetCmdId(TiXmlElement* cmd, unsigned short id) {
    if (!cmd) return 0;
    cmd->SetAttribute("id", static_cast<int>(id));
    return 1;
}

const char* XmlGetCmdId(const TiXmlElement* cmd, unsigned short* out) {
    if (!cmd) return nullptr;
    int id = 0;
    const char* text = cmd->Attribute("id", &id);
    // Keeps the low 16 bits, so 65537 is stored as 1 and -1 as 65535. Without the attribute *out
    // is unchanged.
    if (text && out) *out = static_cast<unsigned short>(static_cast<unsigned>(id) & 0xFFFFu);
    return text;
}

int XmlSetCmdVer(TiXmlElement* cmd, const char* version) {
    if (!cmd || !version) return 0;
    cmd->SetAttribute("ver", version);
    return 1;
}

const char* XmlGetCmdVer(const TiXmlElement* cmd) { return cmd ? cmd->Attribute("ver") : nullptr; }

int XmlSetCmdSeq(TiXmlElement* cmd, int seq) {
    if (!cmd) return 0;
    cmd->SetAttribute("seq", seq);
    return 1;
}

const char* XmlGetCmdSeq(const TiXmlElement* cmd, int* out) { return cmd ? cmd->Attribute("seq", out) : nullptr; }

// ---- Parsing one message --------------------------------------------------

const char* XmlParseCmd(TiXmlElement* cmd, const char* text, int length) {
    if (!cmd || !text || length <= 0) return nullptr;
    size_t used = 0;
    // The name can be checked only after parsing, so cmd may already hold another element's
    // content when null is returned.
    if (!XmlParseElement(*cmd, text, static_cast<size_t>(length), &used) || cmd->ValueStr() != "cmd") return nullptr;
    // Points just past the parsed element, so a caller can go on with the rest of the buffer: if
    // 40 of 100 bytes were used, 60 remain.
    return text + used;
}
