// XML helpers shared by the message families of CConfMsgProcessor; private
// to the conference sources. Every reader starts each value from its own
// preset, so a missing element never carries anything over from another
// element or message.
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "base/textconv.h"
#include "base/xmlhelpers.h"
#include "platform/wintypes.h"

namespace confxml {

inline constexpr char kVersion[] = "1.2";
inline constexpr DWORD kNone = 0xFFFFFFFFu;  // a user id or value that was not read

// ---- Writing --------------------------------------------------------------

inline TiXmlElement MakeCmd(unsigned short id, bool withVersion = false) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, id);
    if (withVersion) XmlSetCmdVer(&cmd, kVersion);
    return cmd;
}

// 32-bit values travel as signed decimals: 4294967295 is "-1".
inline void AddInt(TiXmlElement* parent, const char* name, int64_t value) {
    XmlAddValueInt(parent, name, static_cast<int>(static_cast<uint32_t>(value)));
}

inline void AddText(TiXmlElement* parent, const char* name, const char* text) { XmlAddValue(parent, name, text); }

inline void AddText(TiXmlElement* parent, const char* name, const std::string& text) {
    XmlAddValue(parent, name, text.c_str());
}

inline void AddWide(TiXmlElement* parent, const char* name, const char16_t* text) { XmlAddValueW(parent, name, text); }

inline void AddWide(TiXmlElement* parent, const char* name, const std::u16string& text) {
    XmlAddValueW(parent, name, text.c_str());
}

inline void AddGuid(TiXmlElement* parent, const char* name, const GUID& guid) { XmlAddValueGuid(parent, name, &guid); }

// Appends an empty child element and returns it.
inline TiXmlElement* AddGroup(TiXmlElement* parent, const char* name) {
    TiXmlNode* node = parent->InsertEndChild(TiXmlElement(name));
    return node ? node->ToElement() : nullptr;
}

// ---- Reading --------------------------------------------------------------

inline bool GetInt(const TiXmlElement* parent, const char* name, int& out) {
    return parent && XmlGetValueInt(parent, name, &out) != nullptr;
}

inline int IntOr(const TiXmlElement* parent, const char* name, int preset) {
    int value = preset;
    GetInt(parent, name, value);
    return value;
}

inline DWORD DwordOr(const TiXmlElement* parent, const char* name, DWORD preset) {
    return static_cast<DWORD>(IntOr(parent, name, static_cast<int>(preset)));
}

// Narrow text as received; null when missing.
inline const char* GetText(const TiXmlElement* parent, const char* name) {
    return parent ? XmlGetValue(parent, name, nullptr, 0) : nullptr;
}

inline std::string TextOr(const TiXmlElement* parent, const char* name) {
    const char* text = GetText(parent, name);
    return text ? std::string(text) : std::string();
}

// UTF-16 text into a buffer of `units`; false when missing or too long.
inline bool GetWide(const TiXmlElement* parent, const char* name, int units, std::u16string& out) {
    constexpr int kMaxUnits = 1024;  // the largest buffer any message asks for
    if (!parent || units > kMaxUnits) return false;
    char16_t buffer[kMaxUnits];
    if (!XmlGetValueW(parent, name, buffer, units)) return false;
    out = buffer;
    return true;
}

// The same, kept empty when missing or too long.
inline std::u16string WideOr(const TiXmlElement* parent, const char* name, int units) {
    std::u16string text;
    GetWide(parent, name, units, text);
    return text;
}

// Any UTF-8 text as UTF-16: UTF-16 never needs more units than UTF-8 bytes.
inline std::u16string WideCopy(const char* text) {
    size_t length = std::strlen(text);
    std::vector<char16_t> buffer(length + 2);
    if (!Utf8ToWide(text, buffer.data(), static_cast<int>(buffer.size()))) return std::u16string();
    return std::u16string(buffer.data());
}

inline bool GetGuid(const TiXmlElement* parent, const char* name, GUID& out) {
    return parent && XmlGetValueGuid(parent, name, &out) != nullptr;
}

inline const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

inline const TiXmlElement* Next(const TiXmlElement* element, const char* name) {
    return element->NextSiblingElement(name);
}

inline size_t CountChildren(const TiXmlElement* parent, const char* name) {
    size_t n = 0;
    for (const TiXmlElement* e = Child(parent, name); e; e = Next(e, name)) ++n;
    return n;
}

inline BYTE Byte(int value) { return static_cast<BYTE>(value); }

// An integer attribute of an element (not a "val" child), or the preset.
inline int AttributeOr(const TiXmlElement* element, const char* name, int preset) {
    int value = preset;
    return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : preset;
}

// Every element `name` below the parent whose text fits 520 UTF-16 units, in order.
inline void ReadTextList(const TiXmlElement& parent, const char* name, std::list<std::u16string>& out) {
    for (const TiXmlElement* e = Child(&parent, name); e; e = Next(e, name)) {
        char16_t buffer[520];
        const char* text = e->Attribute("val");
        if (text && Utf8ToWide(text, buffer, 520)) out.emplace_back(buffer);
    }
}

}  // namespace confxml
