#include "ackbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "heapmsgbuffer.h"
#include "kvtrace.h"

namespace {

// Packets of distinct sizes (10 + n bytes for the n-th), so the byte count
// shows which ones are kept.
class AckBufferTest : public ::testing::Test {
protected:
    void TearDown() override {
        m_buffer.Clear();
        EXPECT_EQ(m_allocator.Live(), 0);  // every reference given back
    }

    // Appends `count` packets numbered from `first`; the first `sent` of them
    // are taken by the connection, the rest are refused.
    void Fill(WORD first, int count, int sent) {
        for (int i = 0; i < count; ++i) {
            IWMsgBuffer* p = m_allocator.AllocBuffer(64);
            p->SetDataLength(static_cast<DWORD>(10 + i));
            const bool accepted = i < sent;
            m_buffer.Append(p, static_cast<WORD>(first + i),
                            [&](IWMsgBuffer*) -> HRESULT { return accepted ? S_OK : E_PENDING; });
            p->Release();  // as the session does: the buffer holds its own reference
            m_sizes.push_back(10 + i);
        }
    }

    // Bytes of the last `kept` packets appended.
    LONG TailBytes(size_t kept) const {
        LONG sum = 0;
        for (size_t i = m_sizes.size() - kept; i < m_sizes.size(); ++i) sum += m_sizes[i];
        return sum;
    }

    HeapMsgBufferAllocator m_allocator;
    CAckBuffer m_buffer;
    std::vector<LONG> m_sizes;
};

TEST_F(AckBufferTest, AcknowledgementDropsUpToTheLastPacketSent) {
    struct Case {
        const char* name;
        WORD first;
        int count;
        int sent;
        WORD ack;
        size_t kept;
    };
    const Case cases[] = {
        {"inside the range", 0, 5, 5, 2, 2},
        {"the newest packet", 0, 5, 5, 4, 0},
        {"the oldest packet", 7, 5, 5, 7, 4},
        {"repeat of an older ack", 10, 5, 5, 9, 5},
        {"repeat far behind", 20000, 5, 5, 5000, 5},
        {"beyond the newest packet", 0, 5, 5, 6, 5},
        {"at the last packet sent", 0, 5, 2, 1, 3},
        // Packets 2 to 4 were never sent: the peer cannot have them.
        {"beyond the last packet sent", 0, 5, 2, 4, 5},
        {"nothing sent yet", 0, 3, 0, 0, 3},
        {"across the wrap", 65534, 4, 4, 0, 1},
        {"before the wrap", 65534, 4, 4, 65535, 2},
        {"repeat across the wrap", 1, 3, 3, 65535, 3},
        {"unsent across the wrap", 65535, 4, 1, 65535, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_buffer.Clear();
        m_sizes.clear();
        Fill(c.first, c.count, c.sent);
        m_buffer.Acknowledge(c.ack, 3);
        EXPECT_EQ(m_buffer.Count(), c.kept);
        EXPECT_EQ(m_buffer.Bytes(), TailBytes(c.kept));
        EXPECT_EQ(m_buffer.Unsent(), c.count - c.sent);
        EXPECT_EQ(m_allocator.Live(), static_cast<int>(c.kept));
    }
}

TEST_F(AckBufferTest, RepeatedAcknowledgementChangesNothing) {
    Fill(100, 6, 6);
    m_buffer.Acknowledge(102, 3);
    ASSERT_EQ(m_buffer.Count(), 3u);
    for (WORD again : {WORD{102}, WORD{101}, WORD{100}, WORD{99}}) {
        m_buffer.Acknowledge(again, 3);
        EXPECT_EQ(m_buffer.Count(), 3u) << again;
        EXPECT_EQ(m_buffer.Bytes(), TailBytes(3)) << again;
    }
    m_buffer.Acknowledge(105, 3);
    EXPECT_EQ(m_buffer.Count(), 0u);
    EXPECT_EQ(m_buffer.Bytes(), 0);
}

TEST_F(AckBufferTest, AcknowledgementBeyondWhatWasSentIsTracedUnderTheSession) {
    std::vector<std::string> records;
    kvlink::SetTraceSink(
        [&](int, const char* source, const std::string& text) { records.push_back(std::string(source) + "|" + text); });
    Fill(0, 5, 2);
    m_buffer.Acknowledge(4, 9);
    kvlink::SetTraceSink(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0],
              "sessionmanager/wsession|session : 9 Invalid ack seq num : 4, start seq num : 0,  AckBuffserSize : 5, "
              "SendFailed : \t\t\t\t\t3.\n");
}

TEST_F(AckBufferTest, UnsentPacketsGoOutInOrderOnResend) {
    // The wire sees the packet's own bytes: its number is in them, as in a
    // data packet, before the buffer tags it.
    std::vector<WORD> wire;
    int refuseAfter = 1;  // the connection takes one packet, then blocks
    auto send = [&](IWMsgBuffer* p) -> HRESULT {
        if (refuseAfter == 0) return E_PENDING;
        --refuseAfter;
        WORD seq = 0;
        std::memcpy(&seq, p->GetData(), sizeof seq);
        wire.push_back(seq);
        return S_OK;
    };
    for (WORD seq = 65534; seq != 3; ++seq) {
        IWMsgBuffer* p = m_allocator.AllocBuffer(8);
        p->Write(&seq, sizeof seq);
        // Once one packet waits, later ones wait behind it even when the
        // connection would take them.
        if (seq == 0) refuseAfter = 5;
        const bool sent = m_buffer.Append(p, seq, send);
        EXPECT_EQ(sent, seq == 65534) << seq;
        p->Release();
    }
    EXPECT_EQ(wire, (std::vector<WORD>{65534}));
    EXPECT_EQ(m_buffer.Unsent(), 4);

    refuseAfter = 2;
    m_buffer.ResendUnsent(send);
    EXPECT_EQ(wire, (std::vector<WORD>{65534, 65535, 0}));
    EXPECT_EQ(m_buffer.Unsent(), 2);

    // What was sent can now be acknowledged, what was not stays.
    m_buffer.Acknowledge(0, 3);
    EXPECT_EQ(m_buffer.Count(), 2u);

    refuseAfter = -1;
    m_buffer.ResendUnsent(send);
    EXPECT_EQ(wire, (std::vector<WORD>{65534, 65535, 0, 1, 2}));
    EXPECT_EQ(m_buffer.Unsent(), 0);
    m_buffer.ResendUnsent(send);  // nothing waits
    EXPECT_EQ(wire.size(), 5u);
}

TEST_F(AckBufferTest, ANewConnectionSendsEverythingKeptAgain) {
    Fill(40, 4, 4);
    m_buffer.Acknowledge(41, 3);
    m_buffer.MarkAllUnsent();
    EXPECT_EQ(m_buffer.Unsent(), 2);
    std::vector<WORD> wire;
    m_buffer.ResendUnsent([&](IWMsgBuffer* p) -> HRESULT {
        wire.push_back(p->GetTag());
        return S_OK;
    });
    EXPECT_EQ(wire, (std::vector<WORD>{42, 43}));
    EXPECT_EQ(m_buffer.Unsent(), 0);
    EXPECT_EQ(m_buffer.Count(), 2u);
}

}  // namespace
