/*
 * Turns the two advertisement XML files into lists of ADEntry. Both readers refuse oversized text,
 * parse it with TinyXML and build entries through the same helpers, which turn a missing or
 * unusable value into zero or an empty field instead of failing the file. The downloaded
 * configuration is resolved from product to group to ads, while the local list is taken as it
 * stands with its stored counters and file names.
 */
#include "actions/adconfigparser.h"

#include <tinyxml.h>

#include <QString>
#include <algorithm>
#include <cstring>

#include "base/guidtext.h"
#include "base/timetext.h"
#include "base/xmlhelpers.h"
#include "base/xmlparse.h"
#include "platform/comguid.h"

namespace {

std::string Text(const TiXmlElement* parent, const char* name) {
    const char* text = XmlGetText(parent, name);
    return text ? text : "";
}

// Copies UTF-8 text into a fixed field; a text that does not fit leaves the field empty.
template <size_t N>
void SetNarrow(char (&field)[N], const std::string& text) {
    field[0] = 0;
    // N includes the terminator: with N = 4, "abc" is copied and "abcd" leaves the field empty.
    if (text.size() >= N) return;
    std::memcpy(field, text.c_str(), text.size() + 1);
}

// The same rule counted in UTF-16 units after conversion, so a character outside the basic plane
// takes two. Nothing is cut short, which would turn a link into a different one.
template <size_t N>
void SetWide(char16_t (&field)[N], const std::string& text) {
    field[0] = 0;
    const std::u16string wide = QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdU16String();
    if (wide.size() >= N) return;
    std::copy(wide.begin(), wide.end(), field);
    field[wide.size()] = 0;
}

// Decimal only, with outer blanks trimmed. "4294967295" is kept, while "", "-1" and "4294967296"
// all give 0.
DWORD Number(const std::string& text) {
    bool ok = false;
    const long long v = QString::fromStdString(text).trimmed().toLongLong(&ok, 10);
    return ok && v >= 0 && v <= 0xFFFFFFFFll ? static_cast<DWORD>(v) : 0;
}

FILETIME Time(const std::string& text) {
    FILETIME t{0, 0};
    StringToFileTime(text.c_str(), &t);
    return t;
}

// Cleared again on failure, so a half-converted value never serves as an Id.
GUID Guid(const std::string& text) {
    GUID g{};
    if (FAILED(StringToGuid(text.c_str(), &g))) g = GUID{};
    return g;
}

// The fields common to both files.
ADEntry ReadEntry(const TiXmlElement* ad) {
    ADEntry e;
    // ShowCount, Downloaded and SaveName are not read here; they stay zero or empty until the
    // caller sets them.
    std::memset(&e, 0, sizeof e);
    e.Id = Guid(Text(ad, "Id"));
    SetNarrow(e.Name, Text(ad, "Name"));
    e.Type = Number(Text(ad, "Type"));
    e.Begin = Time(Text(ad, "Begin"));
    e.End = Time(Text(ad, "End"));
    SetWide(e.Value, Text(ad, "Value"));
    SetWide(e.Hyperlink, Text(ad, "Hyperlink"));
    return e;
}

bool SameText(const std::string& a, const std::u16string& b) {
    return QString::fromStdString(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Refuses both kinds of slash on every platform: "ad.png" passes, "a/b" and "..\ad.png" do not. At
// most 259 characters fit a 260-unit field with its terminator.
bool AdConfigParser::IsPlainFileName(const char16_t* name) {
    if (!name || !*name) return false;
    const std::u16string n(name);
    if (n == u"." || n == u"..") return false;
    return n.find_first_of(u"/\\") == std::u16string::npos && n.size() < 260;
}

// On false, out is untouched; on true it is replaced, possibly by an empty list when no group
// matches.
bool AdConfigParser::Parse(std::string_view xml, const std::u16string& productId, std::list<ADEntry>& out) {
    if (xml.size() > kMaxConfigBytes) return false;
    TiXmlDocument doc;
    if (!XmlParseDocument(doc, xml.data(), xml.size())) return false;
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Value(), "Root") != 0) return false;
    const TiXmlElement* products = root->FirstChildElement("ProductList");
    const TiXmlElement* ads = root->FirstChildElement("AdList");
    const TiXmlElement* groups = root->FirstChildElement("AdGroup");
    if (!products || !ads || !groups) return false;

    // The default holds only while no product matches. The first match decides, even if its
    // GroupId is missing and the group becomes empty.
    std::string group = Text(products, "DefaultGroupId");
    for (const TiXmlElement* p = products->FirstChildElement("Product"); p; p = p->NextSiblingElement("Product")) {
        if (!SameText(Text(p, "ProductId"), productId)) continue;
        group = Text(p, "GroupId");
        break;
    }

    std::list<ADEntry> all;
    for (const TiXmlElement* ad = ads->FirstChildElement("Ad"); ad; ad = ad->NextSiblingElement("Ad"))
        all.push_back(ReadEntry(ad));

    std::list<ADEntry> chosen;
    for (const TiXmlElement* g = groups->FirstChildElement("Group"); g; g = g->NextSiblingElement("Group")) {
        if (QString::fromStdString(Text(g, "Id")).compare(QString::fromStdString(group), Qt::CaseInsensitive) != 0)
            continue;
        // The order of references sets the order of the result. A reference to an unknown ad is
        // skipped, and an ad named twice appears twice.
        for (const TiXmlElement* ref = g->FirstChildElement("Ad"); ref; ref = ref->NextSiblingElement("Ad")) {
            const GUID id = Guid(ref->GetText() ? ref->GetText() : "");
            auto it = std::find_if(all.begin(), all.end(),
                                   [&](const ADEntry& e) { return std::memcmp(&e.Id, &id, sizeof id) == 0; });
            if (it == all.end()) continue;
            ADEntry e = *it;
            // The file name is derived from the Id, not taken from the downloaded text.
            platform::StringFromGUID2(e.Id, e.SaveName, 260);
            chosen.push_back(e);
        }
        break;
    }
    out.swap(chosen);
    return true;
}

// Entries are added behind those already in out, so a caller wanting just the file's content
// passes an empty list.
bool AdConfigParser::ParseLocalList(std::string_view xml, std::list<ADEntry>& out) {
    if (xml.size() > kMaxConfigBytes) return false;
    TiXmlDocument doc;
    const TiXmlElement* root = XmlParseDocument(doc, xml.data(), xml.size()) ? doc.RootElement() : nullptr;
    if (!root || std::strcmp(root->Value(), "AdList") != 0) return false;
    for (const TiXmlElement* ad = root->FirstChildElement("Ad"); ad; ad = ad->NextSiblingElement("Ad")) {
        ADEntry e = ReadEntry(ad);
        e.ShowCount = Number(Text(ad, "ShowCount"));
        e.Downloaded = Number(Text(ad, "Downloaded")) ? 1 : 0;
        SetWide(e.SaveName, Text(ad, "SaveName"));
        // A name that would leave the AD folder is dropped.
        if (!IsPlainFileName(e.SaveName)) e.SaveName[0] = 0;
        out.push_back(e);
    }
    return true;
}
