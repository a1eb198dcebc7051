// Header of an IM service reply as the signal hub carries it. The IM issue
// reads it off the wire; here it is a plain value.
#pragma once

#include <QMetaType>
#include <cstdint>

struct ImResponsePkgHeader {
    uint32_t length = 0;
    uint16_t command = 0;
    uint32_t sequence = 0;
    int32_t result = 0;
};

Q_DECLARE_METATYPE(ImResponsePkgHeader)
