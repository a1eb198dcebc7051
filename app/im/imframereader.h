// Reassembles IM packages from a byte stream however it is split: a package
// is complete once its 38 header bytes and the body length they announce have
// arrived. The reader takes no more bytes than the current package still
// needs, so at most kHeaderSize + the length cap are ever buffered. Owned by
// one thread (the connection's).
#pragma once

#include <QByteArray>
#include <string_view>

#include "im/impkgheader.h"

class ImFrameReader {
public:
    static constexpr quint32 kDefaultMaxBodyLength = 16u * 1024u * 1024u;

    struct Frame {
        Im::ImPkgHeader header;
        QByteArray body;
    };

    // A complete package handed out without a copy where possible.
    struct FrameView {
        bool complete = false;
        Im::ImPkgHeader header;
        // Points into the bytes given to next() when the whole package lay in
        // them, else into the reader's buffer; valid until the next call of
        // next(), feed() or reset(), and as long as the given bytes.
        std::string_view body;
    };

    explicit ImFrameReader(quint32 maxBodyLength = kDefaultMaxBodyLength);

    // Lengths that a QByteArray cannot hold are cut to what it can.
    void setMaxBodyLength(quint32 maxBodyLength);
    quint32 maxBodyLength() const { return m_maxBodyLength; }

    // Bytes the current package still needs; 0 while a complete package waits
    // to be taken or after a failure.
    qint64 wanted() const;
    // Takes at most wanted() bytes and returns how many it took.
    qint64 feed(const char* data, qint64 size);
    // Takes bytes up to the end of the current package; when that package is
    // complete, fills *frame (complete true) and waits for the next header.
    // A package that lies whole in the given bytes is not copied.
    qint64 next(const char* data, qint64 size, FrameView* frame);
    bool hasFrame() const { return m_state == State::Complete; }
    // The complete package; the reader then waits for the next header.
    Frame takeFrame();
    // A header announced a body over the cap; nothing more is taken until reset.
    bool failed() const { return m_state == State::Failed; }
    quint32 rejectedLength() const { return m_rejectedLength; }
    qint64 buffered() const { return m_headerHave + m_bodyHave; }
    void reset();

private:
    enum class State { Header, Body, Complete, Failed };

    quint32 m_maxBodyLength;
    State m_state = State::Header;
    char m_headerBytes[38] = {};
    qint64 m_headerHave = 0;
    Im::ImPkgHeader m_header;
    QByteArray m_body;
    qint64 m_bodyHave = 0;
    quint32 m_rejectedLength = 0;
};
