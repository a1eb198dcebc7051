/*
 * Turns a data file into settings in two stages. ReadDataFile decrypts the file into memory and
 * has ParseDataText check the encoding, the XML and the name of the document element; after a
 * false result the document must not be applied. The Apply functions then take the root element
 * and copy child values over structures that already hold defaults, so for most fields a missing
 * child leaves the value as it was. They return 0 for a null root and 1 otherwise, even when
 * single values were refused.
 */
#include "config/datafiles.h"

#include <tinyxml.h>

#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/fileencrypt.h"
#include "base/textconv.h"
#include "base/xmlhelpers.h"
#include "base/xmlparse.h"
#include "config/configtrace.h"

namespace {

// Gives a path in UTF-8 for the trace records. One UTF-16 unit needs at most three UTF-8 bytes, so
// a path of 10 units gets 32 bytes, terminator included. An empty or unconvertible path becomes
// "?", which keeps the record readable.
std::string PathText(const std::u16string& path) {
    std::vector<char> buffer(path.size() * 3 + 2);
    if (path.empty() || WideToUtf8(path.c_str(), buffer.data(), static_cast<int>(buffer.size())) == 0) return "?";
    return buffer.data();
}

// Strict UTF-8 without NUL and without control characters other than tab,
// line feed and carriage return.
bool IsCleanUtf8(const unsigned char* p, size_t size, size_t* badOffset) {
    // Each break below leaves i on the first byte of the offending sequence, which is the offset
    // reported; i reaches size only when the whole text passed.
    size_t i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') break;
            ++i;
            continue;
        }
        size_t n = 0;
        uint32_t c = 0;
        if ((b & 0xE0) == 0xC0) {
            n = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
            c = b & 0x07;
        } else {
            break;
        }
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past the buffer.
        if (i + n > size) break;
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Besides broken continuation bytes, this refuses overlong forms, surrogates and values
        // above 0x10FFFF. The bytes C0 AF, for example, decode to 0x2F, which is below 0x80 and so
        // must not take two bytes; ED A0 80 decodes to the surrogate 0xD800.
        if (!ok || (n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            break;
        }
        i += n;
    }
    if (i < size) {
        *badOffset = i;
        return false;
    }
    return true;
}

// The text of a child element, UTF-16, when it fits `units` (NUL and the
// extra unit included); null when missing or too long.
bool ChildWide(const TiXmlElement* parent, const char* name, int units, std::u16string& out) {
    // The text goes through a local buffer and reaches out only on success, so a default already
    // in out survives a missing or too long child.
    std::vector<char16_t> buffer(static_cast<size_t>(units));
    if (XmlGetTextW(parent, name, buffer.data(), units) == nullptr) return false;
    out = buffer.data();
    return true;
}

// Like ChildWide, this leaves out untouched when there is no text, but it sets no limit on the
// length.
bool ChildText(const TiXmlElement* parent, const char* name, std::string& out) {
    const char* text = XmlGetText(parent, name);
    if (text == nullptr) return false;
    out = text;
    return true;
}

// Leaves the field alone when no number can be read. The cast does no range check: a narrower
// unsigned field keeps the low bits, so 65537 stored in 16 bits becomes 1.
template <class T>
void ChildInt(const TiXmlElement* parent, const char* name, T& field) {
    int value = 0;
    if (XmlGetTextInt(parent, name, &value) != nullptr) field = static_cast<T>(value);
}

// Texts of the client's identity: at most 258 UTF-16 units.
constexpr int kIdentityUnits = 260;
// As with the identity limit, two units are set aside when ChildWide reads with the limits below,
// so 1024 admits 1022 units of text and 256 admits 254.
constexpr int kServiceUnits = 1024;
constexpr int kThirdLoginUnits = 1024;
constexpr int kThirdContactsUnits = 2048;
constexpr int kSoftwareUnits = 256;

// Group and product name form the settings key path: a name that would add
// or drop a level there is not taken.
void ChildKeyName(const TiXmlElement* root, const char* name, std::u16string& field) {
    // Read into a local first, so that a refused name never reaches the field. A missing or too
    // long name returns without a trace record; only an empty one or one with a separator, such as
    // "A/B", is reported.
    std::u16string value;
    if (!ChildWide(root, name, kIdentityUnits, value)) return;
    if (value.empty() || value.find_first_of(u"\\/") != std::u16string::npos) {
        ConfigTrace(ConfigTraceLevel::Warning, "config.data: %s is empty or holds a path separator; default kept",
                    name);
        return;
    }
    field = value;
}

}  // namespace

// Fills doc and returns true only if the text is one well-formed document whose element is
// rootName. On failure doc may still hold a partly or fully built tree, so the caller has to
// discard it. The reason goes to why, which may be null.
bool ParseDataText(const char* text, size_t size, const char* rootName, TiXmlDocument& doc, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why != nullptr) *why = reason;
        return false;
    };
    // Cleared before the first check, so a reused document does not keep its old tree when the
    // text is refused early.
    doc.Clear();
    if (text == nullptr || size == 0) return fail("empty text");
    size_t bad = 0;
    if (!IsCleanUtf8(reinterpret_cast<const unsigned char*>(text), size, &bad)) {
        return fail("not clean UTF-8 text at byte " + std::to_string(bad));
    }
    // The text is NUL-free (checked above), so the parser reads all of it.
    size_t used = 0;
    // The parser reports in used how far it got; the check for trailing text depends on it.
    if (!XmlParseDocument(doc, text, size, &used)) {
        return fail(std::string("malformed XML (") + doc.ErrorDesc() + ") at line " + std::to_string(doc.ErrorRow()));
    }
    // The parser stops quietly at text it cannot place; only white space may
    // follow.
    while (used < size && (text[used] == ' ' || text[used] == '\t' || text[used] == '\r' || text[used] == '\n')) ++used;
    if (used < size) return fail("unexpected text after the document");
    const TiXmlElement* root = nullptr;
    // Declarations and comments may surround the document element. A second element, loose text or
    // a DOCTYPE, which TinyXML keeps as an unknown node, fails the whole document.
    for (const TiXmlNode* node = doc.FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (node->ToDeclaration() != nullptr || node->ToComment() != nullptr) continue;
        const TiXmlElement* element = node->ToElement();
        if (element == nullptr || root != nullptr) return fail("unexpected content at the top of the document");
        root = element;
    }
    if (root == nullptr || std::strcmp(root->Value(), rootName) != 0) {
        return fail(std::string("document element \"") + rootName + "\" missing");
    }
    return true;
}

bool ReadDataFile(const std::u16string& path, const GRAINLIB::FileCipherKey* key, const char* rootName,
                  TiXmlDocument& doc) {
    // A null key selects the cipher's default constructor instead of skipping decryption, so both
    // cases take the same path below.
    std::unique_ptr<GRAINLIB::CFileEncrypt> cipher =
        key != nullptr ? std::make_unique<GRAINLIB::CFileEncrypt>(*key) : std::make_unique<GRAINLIB::CFileEncrypt>();
    char* plain = nullptr;
    const unsigned size = cipher->DecryptToMemory(path.c_str(), &plain, nullptr, 0);
    // The decrypted buffer is released with free on every return from here on; a null pointer is
    // harmless to it.
    std::unique_ptr<char, decltype(&std::free)> owner(plain, &std::free);
    const GRAINLIB::FileCipherResult result = cipher->LastResult();
    // Size 0 alone does not tell a failure from an empty file, so the cipher's result decides. A
    // file that can't be opened is only a warning, while an empty or rejected one is an error.
    if (size == 0) {
        if (result == GRAINLIB::FileCipherResult::kOpenFailed) {
            ConfigTrace(ConfigTraceLevel::Warning, "data file %s not found or unreadable; built-in defaults kept",
                        PathText(path).c_str());
        } else if (result == GRAINLIB::FileCipherResult::kOk) {
            ConfigTrace(ConfigTraceLevel::Error, "data file %s is empty; built-in defaults kept",
                        PathText(path).c_str());
        } else {
            ConfigTrace(ConfigTraceLevel::Error, "data file %s rejected (%s); built-in defaults kept",
                        PathText(path).c_str(), GRAINLIB::FileCipherResultText(result));
        }
        return false;
    }
    std::string why;
    if (!ParseDataText(plain, size, rootName, doc, &why)) {
        ConfigTrace(ConfigTraceLevel::Error, "data file %s rejected (damaged content: %s); built-in defaults kept",
                    PathText(path).c_str(), why.c_str());
        // The tree can be complete and still refused, for instance under a wrong document element,
        // so it is dropped here to keep a caller from applying it.
        doc.Clear();
        return false;
    }
    return true;
}

namespace {

bool IsUpperHex32(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// The REST sign-in settings; a value out of its range keeps the default.
void ApplyRestSettings(const TiXmlElement* root, OldClientConfig& client) {
    // The sign goes into a local and replaces the default only after the format check; lower-case
    // digits are refused, not converted. The warning leaves out the value itself.
    std::string sign;
    if (ChildText(root, "VendorSign", sign)) {
        if (IsUpperHex32(sign))
            client.VendorSign = sign;
        else
            ConfigTrace(ConfigTraceLevel::Warning, "VendorSign is not 32 upper-case hexadecimal digits; default kept");
    }
    // Both start from the current values, so a position given alone is checked against the other's
    // default. With 4 and 20 in place, a file giving only CryptoAuthPos1 as 25 fails, since 25 is
    // not below 20, and both stay.
    int32_t pos1 = client.CryptoAuthPos1;
    int32_t pos2 = client.CryptoAuthPos2;
    ChildInt(root, "CryptoAuthPos1", pos1);
    ChildInt(root, "CryptoAuthPos2", pos2);
    // The pair is taken or refused as a whole: 0 and 40 pass, while 40 and 40 fail because the
    // first must be smaller.
    if (pos1 >= 0 && pos1 < pos2 && pos2 <= 40) {
        client.CryptoAuthPos1 = pos1;
        client.CryptoAuthPos2 = pos2;
    } else {
        ConfigTrace(ConfigTraceLevel::Warning, "CryptoAuthPos1/CryptoAuthPos2 out of range (%d, %d); defaults kept",
                    pos1, pos2);
    }
    int maxReply = 0;
    // Tested while still signed: a negative number fails the lower bound instead of turning into a
    // huge unsigned limit. 1023 is refused and 1024 is taken.
    if (XmlGetTextInt(root, "RestMaxReplyBytes", &maxReply) != nullptr) {
        if (maxReply >= 1024)
            client.RestMaxReplyBytes = static_cast<uint32_t>(maxReply);
        else
            ConfigTrace(ConfigTraceLevel::Warning, "RestMaxReplyBytes %d too small; default kept", maxReply);
    }
}

}  // namespace

// Expects client and login to hold their defaults already. Refused values are traced by the
// helpers and don't change the result. The passwordKeyText pointer may be null when the caller
// does not want that text.
int ApplyClientConfig(const TiXmlElement* root, OldClientConfig& client, LoginParam& login,
                      std::string* passwordKeyText) {
    if (root == nullptr) return 0;
    ChildKeyName(root, "GroupName", client.GroupName);
    ChildKeyName(root, "ProductName", client.ProductName);
    // These texts get no separator check, unlike the two names above; only their length is
    // limited.
    ChildWide(root, "BuildNum", kIdentityUnits, client.BuildNum);
    ChildWide(root, "Version", kIdentityUnits, client.Version);
    ChildWide(root, "ProductID", kIdentityUnits, client.ProductID);

    // The numbers from here on are stored as they come, without a range check or a trace record.
    ChildInt(root, "ProductSeries", client.ProductSeries);
    ChildInt(root, "ClientType", client.ClientType);
    ChildInt(root, "ClientLimit", client.ClientLimit);
    ChildInt(root, "TerminalType", client.TerminalType);
    ChildInt(root, "ClientMode", client.ClientMode);
    ChildInt(root, "DownloadBitrate", client.DownloadBitrate);
    ChildInt(root, "FrontSrvAppID", client.FrontSrvAppID);  // low 16 bits
    ChildInt(root, "RoomAppID", client.RoomAppID);
    ChildInt(root, "SupportScreenDevice", client.SupportScreenDevice);
    ChildInt(root, "OverlayNameOnLocalVideo", client.OverlayNameOnLocalVideo);
    ChildInt(root, "OverlayNameOnRemoteVideo", client.OverlayNameOnRemoteVideo);
    ChildInt(root, "ShowUserListTree", client.ShowUserListTree);
    ChildInt(root, "InitWndMode", client.InitWndMode);
    ChildInt(root, "InitWndVideoRelayID", client.InitWndVideoRelayID);
    ChildInt(root, "InitWndDataActive", client.InitWndDataActive);
    ChildInt(root, "MaxVideoSplitCount", client.MaxVideoSplitCount);
    ChildInt(root, "MaxFrameRate", client.MaxFrameRate);
    ChildInt(root, "MaxVideoWidth", client.MaxVideoWidth);
    ChildInt(root, "MaxVideoHeight", client.MaxVideoHeight);
    ChildInt(root, "MaxVideoBitrate", client.MaxVideoBitrate);
    ChildInt(root, "MaxMediaBitrate", client.MaxMediaBitrate);
    // The allowances keep their low 8 bits.
    ChildInt(root, "SupportDualMode", client.SupportDualMode);
    ChildInt(root, "SupportMultiVideoChannel", client.SupportMultiVideoChannel);
    ChildInt(root, "EnableAudio", client.EnableAudio);
    ChildInt(root, "EnableVideo", client.EnableVideo);
    ChildInt(root, "EnableWB", client.EnableWB);
    ChildInt(root, "EnableWEB", client.EnableWEB);
    ChildInt(root, "EnableVNC", client.EnableVNC);
    ChildInt(root, "EnableMedia", client.EnableMedia);
    ChildInt(root, "EnableChat", client.EnableChat);
    ChildInt(root, "EnableFile", client.EnableFile);
    ChildInt(root, "EnableVote", client.EnableVote);
    ChildWide(root, "AdConfig", kIdentityUnits, client.AdConfig);

    // Unlike the other settings, the server list does not keep its defaults: it is emptied even
    // when the file has no such section.
    client.DefaultServerList.clear();
    if (const TiXmlElement* list = root->FirstChildElement("DefaultServerList")) {
        for (const TiXmlElement* server = list->FirstChildElement("Server"); server != nullptr;
             server = server->NextSiblingElement("Server")) {
            // Only the first child node counts, so an empty Server element, or one that begins
            // with a comment, adds nothing.
            const TiXmlNode* first = server->FirstChild();
            if (first != nullptr && first->ToText() != nullptr) client.DefaultServerList.push_back(first->Value());
        }
        // The service addresses are children of DefaultServerList, beside the Server elements, so
        // without that section they keep their previous values.
        ChildText(list, "R7Services", client.R7Services);
        ChildText(list, "ImServices", client.ImServices);
        ChildText(list, "WebServices", client.WebServices);
        ChildText(list, "HttpApiRootUrl", client.HttpApiRootUrl);
        ChildText(list, "LocalRootUrl", client.LocalRootUrl);
    }
    // Must follow the loop above, since it tests the final list. The flag is only ever set here; a
    // filled list leaves it as the caller had it.
    if (client.DefaultServerList.empty()) login.SetServerAddr = 1;

    // The login side holds these addresses as UTF-16. An empty or unconvertible address leaves the
    // login field as it was.
    auto toWide = [](const std::string& utf8, std::u16string& field) {
        if (utf8.empty()) return;
        std::vector<char16_t> buffer(kServiceUnits);
        if (Utf8ToWide(utf8.c_str(), buffer.data(), kServiceUnits) != 0) field = buffer.data();
    };
    // Runs after the section was read and also without it, so defaults already in client reach
    // login too.
    toWide(client.WebServices, login.WebServiceAddr);
    toWide(client.R7Services, login.R7ServiceAddr);
    toWide(client.ImServices, login.ImServiceAddr);
    if (!client.HttpApiRootUrl.empty()) login.HttpApiRootUrl = client.HttpApiRootUrl;
    if (!client.LocalRootUrl.empty()) login.LocalRootUrl = client.LocalRootUrl;

    if (const TiXmlElement* params = root->FirstChildElement("AppCustomParam")) {
        for (const TiXmlElement* param = params->FirstChildElement("Param"); param != nullptr;
             param = param->NextSiblingElement("Param")) {
            // A parameter needs both a name and a value; one that lacks either is skipped without
            // a record. The container is not emptied first, unlike the server list.
            const char* name = XmlGetText(param, "Name");
            const char* value = XmlGetText(param, "Value");
            if (name != nullptr && value != nullptr) client.AppCustomParam.emplace(name, value);
        }
    }

    if (const TiXmlElement* intercom = root->FirstChildElement("Intercom")) {
        ChildText(intercom, "AppId", client.Intercom.AppId);
        ChildText(intercom, "AccessToken", client.Intercom.AccessToken);
        ChildText(intercom, "UsersEndpoint", client.Intercom.UsersEndpoint);
        ChildText(intercom, "AppVersionDesc", client.Intercom.AppVersionDesc);
        ChildText(intercom, "AppDeviceDesc", client.Intercom.AppDeviceDesc);
        ChildText(intercom, "AppOsName", client.Intercom.AppOsName);
        ChildInt(intercom, "Width", client.Intercom.Width);
        ChildInt(intercom, "Height", client.Intercom.Height);
    }

    ApplyRestSettings(root, client);

    // The key text is handed to the caller alone, not kept in client or traced, and stays
    // unchanged when the element is missing.
    if (passwordKeyText != nullptr) ChildText(root, "PasswordKey", *passwordKeyText);
    return 1;
}

// Appends to the three lists without emptying them, so applying the same root twice would add its
// entries twice.
int ApplyThirdConfig(const TiXmlElement* root, std::vector<OldThirdLoginConfig>& logins,
                     std::vector<OldThirdContactsConfig>& contacts, std::vector<OldThirdCalendarConfig>& calendars) {
    if (root == nullptr) return 0;
    // A missing (or too long) child gives an empty text.
    auto wide = [](const TiXmlElement* parent, const char* name, int units) {
        std::u16string value;
        ChildWide(parent, name, units, value);
        return value;
    };
    if (const TiXmlElement* section = root->FirstChildElement("ThirdLogin")) {
        OldThirdLoginConfig entry;
        for (const TiXmlElement* third = section->FirstChildElement("Third"); third != nullptr;
             third = third->NextSiblingElement("Third")) {
            // The entry is shared by all turns of the loop, but each of these fields is
            // overwritten every time, with an empty text if need be, so nothing carries over. An
            // entry without a name is still added, unlike in the two sections below.
            entry.ThirdName = wide(third, "ThirdName", kThirdLoginUnits);
            entry.ClientID = wide(third, "ClientID", kThirdLoginUnits);
            entry.ClientSecret = wide(third, "ClientSecret", kThirdLoginUnits);
            entry.Scope = wide(third, "Scope", kThirdLoginUnits);
            entry.RedirectUrl = wide(third, "RedirectUrl", kThirdLoginUnits);
            entry.OAuthUrl = wide(third, "OAuthUrl", kThirdLoginUnits);
            entry.TokenUrl = wide(third, "TokenUrl", kThirdLoginUnits);
            entry.ResultUrl = wide(third, "ResultUrl", kThirdLoginUnits);
            logins.push_back(entry);
        }
    }
    if (const TiXmlElement* section = root->FirstChildElement("ThirdContacts")) {
        OldThirdContactsConfig entry;
        for (const TiXmlElement* third = section->FirstChildElement("Third"); third != nullptr;
             third = third->NextSiblingElement("Third")) {
            entry.ThirdName = wide(third, "ThirdName", kThirdContactsUnits);
            entry.RedirectUrl = wide(third, "RedirectUrl", kThirdContactsUnits);
            entry.OAuthUrl = wide(third, "OAuthUrl", kThirdContactsUnits);
            // Set only when present: an entry without it carries the one before.
            ChildWide(third, "TokenUrl", kThirdContactsUnits, entry.TokenUrl);
            entry.ResultUrl = wide(third, "ResultUrl", kThirdContactsUnits);
            entry.ResultRequestHeader = wide(third, "ResultRequestHeader", kThirdContactsUnits);
            // A nameless entry is not added, yet its TokenUrl stays in entry and can pass to the
            // next one that has none.
            if (!entry.ThirdName.empty()) contacts.push_back(entry);
        }
    }
    if (const TiXmlElement* section = root->FirstChildElement("ThirdCalendar")) {
        OldThirdCalendarConfig entry;
        for (const TiXmlElement* third = section->FirstChildElement("Third"); third != nullptr;
             third = third->NextSiblingElement("Third")) {
            // ChildText leaves a field alone when the child is missing, so here all five texts
            // carry over from the entry before: a second Third with only a ThirdName takes over
            // the first one's addresses.
            ChildText(third, "ThirdName", entry.ThirdName);
            ChildText(third, "RedirectUrl", entry.RedirectUrl);
            ChildText(third, "OAuthUrl", entry.OAuthUrl);
            ChildText(third, "TokenUrl", entry.TokenUrl);
            ChildText(third, "ResultUrl", entry.ResultUrl);
            if (!entry.ThirdName.empty()) calendars.push_back(entry);
        }
    }
    return 1;
}

int ApplyOmsUrlConfig(const TiXmlElement* root, OldOmsUrlConfig& urls) {
    if (root == nullptr) return 0;
    // Only the first url element is read; an address missing from it keeps its default.
    if (const TiXmlElement* url = root->FirstChildElement("url")) {
        ChildText(url, "MyPlan", urls.MyPlan);
        ChildText(url, "UpdatePlan", urls.UpdatePlan);
        ChildText(url, "SignUp", urls.SignUp);
        ChildText(url, "ForgotPwd", urls.ForgotPwd);
        ChildText(url, "Help", urls.Help);
    }
    return 1;
}

// Gives the form in which ApplyP2PSoftware stores its keys; a lookup has to pass its process name
// through here as well, or names differing in case won't match.
std::u16string LowerProcessName(const std::u16string& name) {
    const QString lower = QString::fromUtf16(name.data(), static_cast<int>(name.size())).toLower();
    // The units are copied out while lower still exists, because utf16() points into its storage.
    return std::u16string(reinterpret_cast<const char16_t*>(lower.utf16()), static_cast<size_t>(lower.size()));
}

int ApplyP2PSoftware(const TiXmlElement* root, P2PSoftwareList& list) {
    if (root == nullptr) return 0;
    for (const TiXmlElement* software = root->FirstChildElement("Software"); software != nullptr;
         software = software->NextSiblingElement("Software")) {
        // Declared inside the loop, so a missing or too long child gives an empty text instead of
        // the previous entry's.
        std::u16string name;
        std::u16string process;
        ChildWide(software, "Name", kSoftwareUnits, name);
        ChildWide(software, "Process", kSoftwareUnits, process);
        // The process name is the key and the display name the value: a Process of "Foo.EXE" is
        // stored under "foo.exe", while Name keeps its case.
        list.emplace(LowerProcessName(process), name);
    }
    return 1;
}
