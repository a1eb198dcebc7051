// One received conference frame through the message parser and the readers
// the dispatcher uses on it.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/xmlhelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    // An exact-size heap copy, so any read past the frame is caught.
    std::vector<char> frame(data, data + size);
    TiXmlElement cmd("");
    if (!XmlParseCmd(&cmd, frame.data(), static_cast<int>(frame.size()))) return 0;
    unsigned short id = 0;
    XmlGetCmdId(&cmd, &id);
    int seq = 0;
    XmlGetCmdSeq(&cmd, &seq);
    XmlGetCmdVer(&cmd);
    char buffer[64];
    char16_t wide[64];
    GUID guid;
    int value = 0;
    for (const TiXmlElement* child = cmd.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        XmlGetValue(&cmd, name, buffer, sizeof(buffer));
        XmlGetValueInt(&cmd, name, &value);
        XmlGetValueW(&cmd, name, wide, 64);
        XmlGetValueGuid(&cmd, name, &guid);
        XmlGetText(&cmd, name);
        XmlGetTextW(&cmd, name, wide, 64);
        XmlGetNextText(child, name);
    }
    return 0;
}
