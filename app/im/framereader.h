// Reassembles length-prefixed packages from a byte stream however it is
// split: a package is complete once its fixed-size header and the body length
// that header announces have arrived. The wire is described by a traits type:
//
//   struct Traits {
//       using Header = ...;                        // the decoded header record
//       static constexpr int kHeaderSize = ...;    // header bytes on the wire
//       static void read(const char* data, Header* header);  // kHeaderSize bytes
//       static quint32 length(const Header& header);         // body bytes
//   };
//
// The reader takes no more bytes than the current package still needs, so at
// most kHeaderSize + the length cap are ever buffered. Owned by one thread
// (the connection's).
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstring>
#include <string_view>

template <typename Traits>
class FrameReader {
public:
    using Header = typename Traits::Header;
    static constexpr int kHeaderSize = Traits::kHeaderSize;

    struct Frame {
        Header header;
        QByteArray body;
    };

    // A complete package handed out without a copy where possible.
    struct FrameView {
        bool complete = false;
        Header header;
        // Points into the bytes given to next() when the whole package lay in
        // them, else into the reader's buffer; valid until the next call of
        // next(), feed() or reset(), and as long as the given bytes.
        std::string_view body;
    };

    explicit FrameReader(quint32 maxBodyLength) { setMaxBodyLength(maxBodyLength); }

    // Lengths that a QByteArray cannot hold are cut to what it can.
    void setMaxBodyLength(quint32 maxBodyLength) { m_maxBodyLength = qMin(maxBodyLength, kLargestBody); }
    quint32 maxBodyLength() const { return m_maxBodyLength; }

    // Bytes the current package still needs; 0 while a complete package waits
    // to be taken or after a failure.
    qint64 wanted() const {
        switch (m_state) {
            case State::Header:
                return kHeaderSize - m_headerHave;
            case State::Body:
                return static_cast<qint64>(Traits::length(m_header)) - m_bodyHave;
            default:
                return 0;
        }
    }

    // Takes at most wanted() bytes and returns how many it took.
    qint64 feed(const char* data, qint64 size) {
        qint64 taken = 0;
        while (taken < size && (m_state == State::Header || m_state == State::Body)) {
            const qint64 n = qMin(size - taken, wanted());
            if (m_state == State::Header) {
                std::memcpy(m_headerBytes + m_headerHave, data + taken, static_cast<size_t>(n));
                m_headerHave += n;
                taken += n;
                if (m_headerHave < kHeaderSize) break;
                Traits::read(m_headerBytes, &m_header);
                const quint32 length = Traits::length(m_header);
                if (length > m_maxBodyLength) {
                    m_rejectedLength = length;
                    m_state = State::Failed;
                    break;
                }
                m_bodyHave = 0;
                if (length == 0) {
                    m_state = State::Complete;
                    break;
                }
                if (m_body.capacity() > qMax<qint64>(kKeptBodyCapacity, length)) m_body = QByteArray();
                m_body.resize(static_cast<int>(length));
                m_state = State::Body;
            } else {
                std::memcpy(m_body.data() + m_bodyHave, data + taken, static_cast<size_t>(n));
                m_bodyHave += n;
                taken += n;
                if (m_bodyHave == static_cast<qint64>(Traits::length(m_header))) m_state = State::Complete;
            }
        }
        return taken;
    }

    // Takes bytes up to the end of the current package; when that package is
    // complete, fills *frame (complete true) and waits for the next header.
    // A package that lies whole in the given bytes is not copied.
    qint64 next(const char* data, qint64 size, FrameView* frame) {
        frame->complete = false;
        if (m_state == State::Header && m_headerHave == 0 && size >= kHeaderSize) {
            // The common case: the whole package is in the given bytes. The
            // header is read straight into the frame (not copied after).
            Traits::read(data, &frame->header);
            const quint32 length = Traits::length(frame->header);
            if (length <= m_maxBodyLength && size - kHeaderSize >= static_cast<qint64>(length)) {
                if (m_body.capacity() > kKeptBodyCapacity) m_body = QByteArray();
                frame->complete = true;
                frame->body = std::string_view(data + kHeaderSize, length);
                return kHeaderSize + static_cast<qint64>(length);
            }
        }
        const qint64 taken = feed(data, size);
        if (m_state == State::Complete) {
            frame->complete = true;
            frame->header = m_header;
            frame->body = std::string_view(m_body.constData(), Traits::length(m_header));
            // The body stays in m_body, reused by the next split package.
            m_headerHave = 0;
            m_bodyHave = 0;
            m_state = State::Header;
        }
        return taken;
    }

    bool hasFrame() const { return m_state == State::Complete; }

    // The complete package; the reader then waits for the next header.
    Frame takeFrame() {
        Frame frame;
        if (m_state != State::Complete) return frame;
        frame.header = m_header;
        if (Traits::length(m_header) > 0) frame.body = std::move(m_body);
        m_body = QByteArray();
        m_headerHave = 0;
        m_bodyHave = 0;
        m_state = State::Header;
        return frame;
    }

    // A header announced a body over the cap; nothing more is taken until reset.
    bool failed() const { return m_state == State::Failed; }
    quint32 rejectedLength() const { return m_rejectedLength; }
    qint64 buffered() const { return m_headerHave + m_bodyHave; }

    void reset() {
        m_state = State::Header;
        m_headerHave = 0;
        m_body = QByteArray();
        m_bodyHave = 0;
        m_rejectedLength = 0;
    }

private:
    enum class State { Header, Body, Complete, Failed };

    // The longest body a QByteArray holds, with room for the header.
    static constexpr quint32 kLargestBody = 0x7FFFFFFFu - 2 * kHeaderSize;
    // A body buffer larger than this is given back once its package is handed out.
    static constexpr int kKeptBodyCapacity = 64 * 1024;

    quint32 m_maxBodyLength = 0;
    State m_state = State::Header;
    char m_headerBytes[kHeaderSize] = {};
    qint64 m_headerHave = 0;
    Header m_header;
    QByteArray m_body;
    qint64 m_bodyHave = 0;
    quint32 m_rejectedLength = 0;
};
