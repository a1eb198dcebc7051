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

// Batched sending: packets appended deferred wait unsent; one run at a time
// copies them, oldest first and whole, into a send of limited room.
class AckBufferBatchTest : public AckBufferTest {
protected:
    // A deferred packet of `size` bytes: its number, then filler. True when
    // the append asks the caller to start a run.
    bool Defer(WORD seq, DWORD size) {
        IWMsgBuffer* p = m_allocator.AllocBuffer(size);
        std::vector<BYTE> bytes(size, static_cast<BYTE>(0xA0 + seq % 16));
        std::memcpy(bytes.data(), &seq, sizeof seq);
        p->Write(bytes.data(), size);
        const bool start = m_buffer.AppendDeferred(p, seq);
        p->Release();
        return start;
    }
    // Takes a batch as the batch sender does: copies the packets' bytes to
    // `out` (its size is the room) and gives the references back.
    size_t Take(std::vector<BYTE>& out, DWORD* used, DWORD* generation) {
        IWMsgBuffer* packets[64];
        const size_t n = m_buffer.TakeBatch(packets, 64, out.size(), generation);
        *used = 0;
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(out.data() + *used, packets[i]->GetData(), packets[i]->GetDataLength());
            *used += packets[i]->GetDataLength();
            packets[i]->Release();
        }
        return n;
    }
    // The packet numbers found in `bytes`, given the packet sizes in order.
    static std::vector<WORD> Numbers(const std::vector<BYTE>& bytes, DWORD used, const std::vector<DWORD>& sizes,
                                     size_t from) {
        std::vector<WORD> seqs;
        DWORD at = 0;
        for (size_t i = from; i < sizes.size() && at < used; ++i) {
            WORD seq = 0;
            std::memcpy(&seq, bytes.data() + at, sizeof seq);
            seqs.push_back(seq);
            at += sizes[i];
        }
        EXPECT_EQ(at, used);
        return seqs;
    }
};

TEST_F(AckBufferBatchTest, RunTakesWholePacketsInOrderWithinItsRoom) {
    struct Case {
        const char* name;
        WORD first;
        std::vector<DWORD> sizes;
        size_t room;
        std::vector<size_t> batches;  // packets per batch
    };
    const Case cases[] = {
        {"all fit", 7, {10, 20, 30}, 100, {3}},
        {"exact fit", 7, {50, 50, 10}, 100, {2, 1}},
        {"no split packet", 7, {60, 60, 60}, 100, {1, 1, 1}},
        {"sequence wraps", 65534, {8, 8, 8, 8}, 16, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WORD first = c.first;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            // Only the first append of a run asks for a sender.
            EXPECT_EQ(Defer(static_cast<WORD>(first + i), c.sizes[i]), i == 0);
        }
        EXPECT_EQ(m_buffer.Unsent(), static_cast<LONG>(c.sizes.size()));
        std::vector<BYTE> out(c.room);
        size_t from = 0;
        for (size_t n : c.batches) {
            DWORD used = 0;
            DWORD generation = 0;
            ASSERT_EQ(Take(out, &used, &generation), n);
            std::vector<WORD> expected;
            for (size_t i = from; i < from + n; ++i) expected.push_back(static_cast<WORD>(first + i));
            EXPECT_EQ(Numbers(out, used, c.sizes, from), expected);
            EXPECT_TRUE(m_buffer.FinishBatch(n, generation, true));
            from += n;
        }
        DWORD used = 0;
        DWORD generation = 0;
        EXPECT_EQ(Take(out, &used, &generation), 0u);  // the run ends
        EXPECT_EQ(m_buffer.Unsent(), 0);
        EXPECT_TRUE(Defer(100, 4));  // a new run starts
        m_buffer.Clear();
    }
}

TEST_F(AckBufferBatchTest, OnlyTheRunSendsWhileItGoes) {
    std::vector<WORD> wire;
    auto send = [&](IWMsgBuffer* p) -> HRESULT {
        wire.push_back(p->GetTag());
        return S_OK;
    };
    ASSERT_TRUE(Defer(1, 8));
    // A packet appended for sending at once waits behind the run's, and a
    // resend leaves the run's packets alone: nothing can overtake or repeat.
    IWMsgBuffer* big = m_allocator.AllocBuffer(8);
    big->SetDataLength(8);
    EXPECT_FALSE(m_buffer.Append(big, 2, send));
    big->Release();
    m_buffer.ResendUnsent(send);
    EXPECT_TRUE(wire.empty());
    // An acknowledgement cannot drop what the run has not sent.
    m_buffer.Acknowledge(2, 1);
    EXPECT_EQ(m_buffer.Count(), 2u);

    std::vector<BYTE> out(64);
    DWORD used = 0;
    DWORD generation = 0;
    ASSERT_EQ(Take(out, &used, &generation), 2u);
    EXPECT_EQ(used, 16u);
    // The connection refused the batch: the run ends and the packets wait for
    // the ordinary resend.
    EXPECT_FALSE(m_buffer.FinishBatch(2, generation, false));
    EXPECT_EQ(m_buffer.Unsent(), 2);
    m_buffer.ResendUnsent(send);
    EXPECT_EQ(wire, (std::vector<WORD>{1, 2}));
}

TEST_F(AckBufferBatchTest, NewConnectionDuringABatchKeepsTheRunGoingFromTheOldest) {
    for (WORD seq = 10; seq < 14; ++seq) Defer(seq, 4);
    std::vector<BYTE> out(8);
    DWORD used = 0;
    DWORD generation = 0;
    ASSERT_EQ(Take(out, &used, &generation), 2u);
    ASSERT_TRUE(m_buffer.FinishBatch(2, generation, true));
    ASSERT_EQ(Take(out, &used, &generation), 2u);
    // The connection is replaced while the batch is on its way: whatever
    // happened to it, the run goes on and starts again from the oldest packet
    // the peer has not acknowledged.
    m_buffer.Acknowledge(10, 1);
    m_buffer.MarkAllUnsent();
    EXPECT_TRUE(m_buffer.FinishBatch(2, generation, false));
    EXPECT_EQ(m_buffer.Unsent(), 3);
    std::vector<BYTE> room(64);
    ASSERT_EQ(Take(room, &used, &generation), 3u);
    EXPECT_EQ(Numbers(room, used, {4, 4, 4}, 0), (std::vector<WORD>{11, 12, 13}));
    EXPECT_TRUE(m_buffer.FinishBatch(3, generation, true));
    EXPECT_EQ(Take(room, &used, &generation), 0u);
    EXPECT_EQ(m_buffer.Unsent(), 0);
}

}  // namespace
