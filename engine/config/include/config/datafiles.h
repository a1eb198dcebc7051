// Readers of the enciphered data files delivered beside the program:
// "config.data", "thirdconfig.data", "omsurl.data" and "p2psw.data". Each is
// one UTF-8 XML document enciphered with the file cipher. The client only
// reads them.
#pragma once

#include <string>
#include <vector>

#include "config/configrecords.h"

class TiXmlDocument;
class TiXmlElement;

namespace GRAINLIB {
struct FileCipherKey;
}

// Deciphers the file at `path` (null key: the built-in one) and parses it
// into `doc`. False when the file is missing, cannot be deciphered, or its
// text is not one well-formed document with the document element
// `rootName`; the reason is logged and nothing else is touched.
bool ReadDataFile(const std::u16string& path, const GRAINLIB::FileCipherKey* key, const char* rootName,
                  TiXmlDocument& doc);

// The checks on a deciphered text: strict UTF-8 without NUL or control
// characters other than tab and line ends, one document whose only element
// at the top is `rootName`. False with the reason in `why`.
bool ParseDataText(const char* text, size_t size, const char* rootName, TiXmlDocument& doc, std::string* why);

// "config.data" (document element "root") into the client record and the
// service addresses of the login record. `passwordKeyText` receives the
// optional "PasswordKey" setting (32 hexadecimal digits) when present.
int ApplyClientConfig(const TiXmlElement* root, OldClientConfig& client, LoginParam& login,
                      std::string* passwordKeyText);

// "thirdconfig.data" (document element "root"); entries are appended.
int ApplyThirdConfig(const TiXmlElement* root, std::vector<OldThirdLoginConfig>& logins,
                     std::vector<OldThirdContactsConfig>& contacts, std::vector<OldThirdCalendarConfig>& calendars);

// "omsurl.data" (document element "oms").
int ApplyOmsUrlConfig(const TiXmlElement* root, OldOmsUrlConfig& urls);

// "p2psw.data" (document element "root"); a process name already listed
// keeps its first display name.
int ApplyP2PSoftware(const TiXmlElement* root, P2PSoftwareList& list);

// Lower-case form of a process file name, as the program list keys it.
std::u16string LowerProcessName(const std::u16string& name);
