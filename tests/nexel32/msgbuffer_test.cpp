// Message buffers: capacity, length, tag and the write operations.
#include <gtest/gtest.h>

#include <cstring>

#include "nexel32/imsgbuffer.h"
#include "nexel32/testhost.h"

namespace {

// These tests fix what a message buffer promises to its users: the capacity is exactly what was
// asked for, a write that does not fit is refused whole, and a new buffer starts empty. Buffers
// come from the host's allocator and are reference counted. The first test walks one buffer
// through its operations; the second frees and allocates in turn and keeps one buffer past its
// host.
TEST(MsgBufferTest, AppendAndWriteKeepWithinCapacity) {
    TestHost host;
    IWMsgBufferAllocator* alloc = host.Query<IWMsgBufferAllocator>(IID_IWMsgBufferAllocator);
    ASSERT_NE(nullptr, alloc);
    IWMsgBuffer* buf = alloc->AllocBuffer(10);
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(10u, buf->GetCapacity());
    EXPECT_EQ(0u, buf->GetDataLength());

    EXPECT_EQ(S_OK, buf->Append("hello", 5));
    EXPECT_EQ(S_OK, buf->Append("", 0));
    // With 5 of 10 bytes used, 6 more would make 11, so nothing is copied and the length stays 5.
    // The next 5 bytes fit exactly.
    EXPECT_EQ(E_OUTOFMEMORY, buf->Append("world!", 6));
    EXPECT_EQ(5u, buf->GetDataLength());
    EXPECT_EQ(S_OK, buf->Append("world", 5));
    EXPECT_EQ(0, std::memcmp(buf->GetData(), "helloworld", 10));
    EXPECT_EQ(E_OUTOFMEMORY, buf->Append("x", 1));

    // Write starts again at the front and sets the length, here from 10 down to 4, where Append
    // adds to the end.
    EXPECT_EQ(S_OK, buf->Write("HEAD", 4));
    EXPECT_EQ(4u, buf->GetDataLength());
    EXPECT_EQ(0, std::memcmp(buf->GetData(), "HEAD", 4));
    EXPECT_EQ(E_OUTOFMEMORY, buf->Write("0123456789A", 11));
    EXPECT_EQ(4u, buf->GetDataLength());

    // The length may be raised up to the capacity without writing any data.
    EXPECT_EQ(S_OK, buf->SetDataLength(10));
    EXPECT_EQ(E_INVALIDARG, buf->SetDataLength(11));
    EXPECT_EQ(10u, buf->GetDataLength());

    buf->SetTag(0xBEEF);
    EXPECT_EQ(0xBEEF, buf->GetTag());

    // AllocBuffer hands out one reference, so the counts run 2, 1, 0; after 0 the pointer must not
    // be used.
    EXPECT_EQ(2u, buf->AddRef());
    EXPECT_EQ(1u, buf->Release());
    EXPECT_EQ(0u, buf->Release());

    IWMsgBuffer* empty = alloc->AllocBuffer(0);
    ASSERT_NE(nullptr, empty);
    EXPECT_NE(nullptr, empty->GetData());
    EXPECT_EQ(E_OUTOFMEMORY, empty->Append("x", 1));
    empty->Release();
    alloc->Release();
}

// Storage is reused from buffer to buffer: what a buffer reports and accepts
// follows the capacity asked for, whatever it held before, and a buffer may
// outlive its allocator and host.
TEST(MsgBufferTest, ReusedStorageKeepsTheAskedCapacity) {
    IWMsgBuffer* late = nullptr;
    {
        TestHost host;
        IWMsgBufferAllocator* alloc = host.Query<IWMsgBufferAllocator>(IID_IWMsgBufferAllocator);
        ASSERT_NE(nullptr, alloc);
        for (DWORD capacity : {60007u, 60007u, 100u, 65535u, 200000u, 3u}) {
            IWMsgBuffer* buf = alloc->AllocBuffer(capacity);
            ASSERT_NE(nullptr, buf);
            EXPECT_EQ(capacity, buf->GetCapacity());
            EXPECT_EQ(0u, buf->GetDataLength());
            EXPECT_EQ(0u, buf->GetTag());
            // Filling the buffer to its asked capacity must leave no room, even if larger storage
            // from an earlier round lies beneath it.
            EXPECT_EQ(S_OK, buf->SetDataLength(capacity));
            EXPECT_EQ(E_OUTOFMEMORY, buf->Append("x", 1));
            std::memset(buf->GetData(), 0xAB, capacity);
            buf->Release();
        }
        late = alloc->AllocBuffer(64);
        ASSERT_NE(nullptr, late);
        alloc->Release();
    }
    EXPECT_EQ(S_OK, late->Write("still here", 10));
    EXPECT_EQ(0, std::memcmp(late->GetData(), "still here", 10));
    late->Release();
}

}  // namespace
