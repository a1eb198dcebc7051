// The data-file reader on outside bytes: the first byte picks the file kind,
// the rest is either the deciphered text or the enciphered file itself.
#include <sys/mman.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/configrecords.h"
#include "config/datafiles.h"

namespace {

// Both ways of reading end in a TiXmlDocument, which goes to the apply function for its kind only
// if the reading step returned true. The settings objects are new for each call and dropped
// afterwards, so one input cannot affect the next. The results are not compared with anything; the
// run only shows whether reading and applying survive the bytes.
void ApplyAll(const TiXmlDocument& doc, unsigned kind) {
    const TiXmlElement* root = doc.RootElement();
    OldClientConfig client;
    LoginParam login;
    std::string keyText;
    std::vector<OldThirdLoginConfig> logins;
    std::vector<OldThirdContactsConfig> contacts;
    std::vector<OldThirdCalendarConfig> calendars;
    OldOmsUrlConfig urls;
    P2PSoftwareList programs;
    switch (kind) {
        case 0:
            ApplyClientConfig(root, client, login, &keyText);
            break;
        case 1:
            ApplyThirdConfig(root, logins, contacts, calendars);
            break;
        case 2:
            ApplyOmsUrlConfig(root, urls);
            break;
        default:
            ApplyP2PSoftware(root, programs);
            break;
    }
}

// Indexed by the same kind as the switch in ApplyAll, so the two must keep the same order.
const char* const kRoots[] = {"root", "root", "oms", "root"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Two bits give the kind, so it stays within kRoots; a first byte of 6 means kind 2,
    // enciphered.
    const unsigned kind = data[0] & 3;
    const bool enciphered = (data[0] & 4) != 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    TiXmlDocument doc;
    if (!enciphered) {
        if (ParseDataText(text, length, kRoots[kind], doc, nullptr)) ApplyAll(doc, kind);
        return 0;
    }
    // The whole file path, through an in-memory file.
    const int fd = memfd_create("datafile", 0);
    if (fd < 0) return 0;
    if (write(fd, text, length) == static_cast<ssize_t>(length)) {
        // Opening this path starts at offset 0 whatever was written through fd, so no seek is
        // needed, but fd must stay open until the read is done.
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (ReadDataFile(std::u16string(path.begin(), path.end()), nullptr, kRoots[kind], doc)) ApplyAll(doc, kind);
    }
    close(fd);
    return 0;
}
