// Reassembly of IM packages: the shared frame reader over the 38-byte IM
// package header, whose `length` word announces the body.
#pragma once

#include "im/framereader.h"
#include "im/impkgheader.h"
#include "im/impkgheadercodec.h"

struct ImFrameTraits {
    using Header = Im::ImPkgHeader;
    static constexpr int kHeaderSize = ImPkgHeaderCodec::kHeaderSize;
    static void read(const char* data, Header* header) { ImPkgHeaderCodec::readHeader(data, kHeaderSize, header); }
    static quint32 length(const Header& header) { return header.length; }
};

class ImFrameReader : public FrameReader<ImFrameTraits> {
public:
    static constexpr quint32 kDefaultMaxBodyLength = 16u * 1024u * 1024u;
    explicit ImFrameReader(quint32 maxBodyLength = kDefaultMaxBodyLength) : FrameReader(maxBodyLength) {}
};
