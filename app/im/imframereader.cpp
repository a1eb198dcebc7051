/*
 * Cuts a byte stream into IM packages, however the bytes were split on arrival. next() hands out a
 * view straight into the caller's bytes when a whole package lies there, and otherwise lets feed()
 * collect header and body across calls. The state runs from Header through Body to Complete; a
 * length over the limit leads to Failed, which lasts until reset().
 */
#include "im/imframereader.h"

#include <cstring>

#include "im/impkgheadercodec.h"

static_assert(ImPkgHeaderCodec::kHeaderSize == 38, "header buffer size");

namespace {
// The longest body a QByteArray holds, with room for the header.
constexpr quint32 kLargestBody = 0x7FFFFFFFu - 2 * ImPkgHeaderCodec::kHeaderSize;
// A body buffer larger than this is given back once its package is handed out.
constexpr int kKeptBodyCapacity = 64 * 1024;
}  // namespace

ImFrameReader::ImFrameReader(quint32 maxBodyLength) { setMaxBodyLength(maxBodyLength); }

// The cap keeps an accepted length positive when feed() casts it to int for the resize.
void ImFrameReader::setMaxBodyLength(quint32 maxBodyLength) { m_maxBodyLength = qMin(maxBodyLength, kLargestBody); }

// Bytes still needed for the current part: with 10 header bytes held it is 28. Complete and Failed
// want nothing.
qint64 ImFrameReader::wanted() const {
    switch (m_state) {
        case State::Header:
            return ImPkgHeaderCodec::kHeaderSize - m_headerHave;
        case State::Body:
            return static_cast<qint64>(m_header.length) - m_bodyHave;
        default:
            return 0;
    }
}

// Takes at most one package and returns the bytes used. With a body length of 5 and 50 bytes given
// it takes 38 + 5 = 43; the other 7 must be offered again.
qint64 ImFrameReader::feed(const char* data, qint64 size) {
    qint64 taken = 0;
    while (taken < size && (m_state == State::Header || m_state == State::Body)) {
        const qint64 n = qMin(size - taken, wanted());
        if (m_state == State::Header) {
            std::memcpy(m_headerBytes + m_headerHave, data + taken, static_cast<size_t>(n));
            m_headerHave += n;
            taken += n;
            if (m_headerHave < ImPkgHeaderCodec::kHeaderSize) break;
            ImPkgHeaderCodec::readHeader(m_headerBytes, m_headerHave, &m_header);
            // Checked before the resize, so an announced length over the limit allocates nothing.
            if (m_header.length > m_maxBodyLength) {
                m_rejectedLength = m_header.length;
                m_state = State::Failed;
                break;
            }
            m_bodyHave = 0;
            // In state Body an empty package would stay unfinished until further bytes arrived.
            if (m_header.length == 0) {
                m_state = State::Complete;
                break;
            }
            if (m_body.capacity() > qMax<qint64>(kKeptBodyCapacity, m_header.length)) m_body = QByteArray();
            m_body.resize(static_cast<int>(m_header.length));
            m_state = State::Body;
        } else {
            std::memcpy(m_body.data() + m_bodyHave, data + taken, static_cast<size_t>(n));
            m_bodyHave += n;
            taken += n;
            if (m_bodyHave == static_cast<qint64>(m_header.length)) m_state = State::Complete;
        }
    }
    return taken;
}

// The body view lasts only as long as the caller's bytes, or until the reader is used again. Read
// the header only if complete is true, since it may be filled before the body has arrived.
qint64 ImFrameReader::next(const char* data, qint64 size, FrameView* frame) {
    frame->complete = false;
    if (m_state == State::Header && m_headerHave == 0 && size >= ImPkgHeaderCodec::kHeaderSize) {
        // The common case: the whole package is in the given bytes. The
        // header is read straight into the frame (not copied after).
        ImPkgHeaderCodec::readHeader(data, size, &frame->header);
        const quint32 length = frame->header.length;
        if (length <= m_maxBodyLength && size - ImPkgHeaderCodec::kHeaderSize >= static_cast<qint64>(length)) {
            if (m_body.capacity() > kKeptBodyCapacity) m_body = QByteArray();
            frame->complete = true;
            frame->body = std::string_view(data + ImPkgHeaderCodec::kHeaderSize, length);
            return ImPkgHeaderCodec::kHeaderSize + static_cast<qint64>(length);
        }
    }
    // Partial and oversized packages both come here; feed() reads the header again from the start.
    const qint64 taken = feed(data, size);
    if (m_state == State::Complete) {
        frame->complete = true;
        frame->header = m_header;
        frame->body = std::string_view(m_body.constData(), m_header.length);
        // The body stays in m_body, reused by the next split package.
        m_headerHave = 0;
        m_bodyHave = 0;
        m_state = State::Header;
    }
    return taken;
}

ImFrameReader::Frame ImFrameReader::takeFrame() {
    Frame frame;
    if (m_state != State::Complete) return frame;
    frame.header = m_header;
    // A package without a body leaves older bytes in m_body, which must not be handed out.
    if (m_header.length > 0) frame.body = std::move(m_body);
    m_body = QByteArray();
    m_headerHave = 0;
    m_bodyHave = 0;
    m_state = State::Header;
    return frame;
}

void ImFrameReader::reset() {
    m_state = State::Header;
    m_headerHave = 0;
    m_body = QByteArray();
    m_bodyHave = 0;
    m_rejectedLength = 0;
}
