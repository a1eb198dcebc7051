// The plug-ins' message kit: the element pool and the bounded queue.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/msgmpnode.h"
#include "base/welementallocator.h"
#include "base/wmsgqueue.h"

TEST(ElementAllocator, GrowsOnlyWhenEmptyInChunksOfTheGrowCount) {
    // The argument is the number of elements in a chunk; the pool allocates none until the first
    // Alloc.
    GRAINLIB::WElementAllocator<CMsgMpNode> pool(10);
    EXPECT_EQ(pool.ChunkCount(), 0u);
    EXPECT_EQ(pool.Total(), 0u);
    std::vector<CMsgMpNode*> got;
    for (int i = 0; i < 10; ++i) got.push_back(pool.Alloc());
    EXPECT_EQ(pool.ChunkCount(), 1u);
    got.push_back(pool.Alloc());  // the eleventh without a free
    EXPECT_EQ(pool.ChunkCount(), 2u);
    EXPECT_EQ(pool.Total(), 20u);
    for (CMsgMpNode* n : got) pool.Free(n);
    // The 11 returned nodes and the 9 still unused in the second chunk make 20, so these calls
    // succeed without a third chunk.
    for (int i = 0; i < 20; ++i) ASSERT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.ChunkCount(), 2u);
}

TEST(ElementAllocator, NewNodesAreZeroAndFreedNodesComeBackInFreeOrder) {
    GRAINLIB::WElementAllocator<CMsgMpNode> pool(3);
    CMsgMpNode* a = pool.Alloc();
    CMsgMpNode* b = pool.Alloc();
    CMsgMpNode* c = pool.Alloc();
    for (CMsgMpNode* n : {a, b, c}) {
        EXPECT_EQ(n->message, 0u);
        EXPECT_EQ(n->param1 | n->param2 | n->param3, 0u);
        EXPECT_EQ(n->object, nullptr);
    }
    // A chunk is handed out last element first.
    EXPECT_EQ(b + 1, a);
    EXPECT_EQ(c + 1, b);
    // The pool of three is used up, so the next nodes must be the freed ones. The order b, c, a
    // tells a first-in, first-out free list from a stack, which would return a first.
    pool.Free(b);
    pool.Free(c);
    pool.Free(a);
    EXPECT_EQ(pool.Alloc(), b);
    EXPECT_EQ(pool.Alloc(), c);
    EXPECT_EQ(pool.Alloc(), a);
}

TEST(MsgQueue, CapacityBoundsPushesAndAPopMakesRoom) {
    GRAINLIB::WMsgQueue<CMsgMpNode> q(1000);
    std::vector<CMsgMpNode> nodes(1002);
    uint32_t count = 0;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(q.Push(&nodes[i], &count));
    EXPECT_EQ(count, 1000u);
    EXPECT_FALSE(q.Push(&nodes[1000]));
    uint32_t left = 0;
    EXPECT_EQ(q.Pop(0, &left), &nodes[0]);
    // Both counts are taken after the operation: 1000 after the last push, 999 after this pop.
    EXPECT_EQ(left, 999u);
    EXPECT_TRUE(q.Push(&nodes[1001]));
    EXPECT_FALSE(q.Push(&nodes[1000]));
}

TEST(MsgQueue, OrderHoldsAcrossTheWrapOfTheRing) {
    GRAINLIB::WMsgQueue<CMsgMpNode> q(3);
    std::vector<CMsgMpNode> nodes(20);
    size_t in = 0, out = 0;
    // Two in, one out, repeatedly: the indexes wrap several times.
    while (in < nodes.size()) {
        while (in < nodes.size() && q.Push(&nodes[in])) ++in;
        // The inner loop first fills all 3 places; after that each pop frees one place, which the
        // next round fills while nodes remain.
        ASSERT_EQ(q.Pop(0), &nodes[out++]);
    }
    while (CMsgMpNode* n = q.Pop(0)) ASSERT_EQ(n, &nodes[out++]);
    EXPECT_EQ(out, nodes.size());
}

TEST(MsgQueue, EmptyPopTimesOutAndClosedQueueRefusesAtOnce) {
    GRAINLIB::WMsgQueue<CMsgMpNode> q(4);
    EXPECT_EQ(q.Pop(10), nullptr);
    CMsgMpNode n;
    ASSERT_TRUE(q.Push(&n));
    q.Close();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(q.Pop(60000), nullptr);  // an entry remains, yet nothing comes out
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_FALSE(q.Push(&n));
    // Entries left at the close are not lost: TakeRemaining hands back the one that Pop refused to
    // give.
    EXPECT_EQ(q.TakeRemaining(), std::vector<CMsgMpNode*>{&n});
}

TEST(MsgQueue, CloseWakesAWaitingConsumer) {
    GRAINLIB::WMsgQueue<CMsgMpNode> q(4);
    // A non-null marker that is never dereferenced; finding null at the end proves that Pop
    // returned and its result was stored.
    CMsgMpNode* got = reinterpret_cast<CMsgMpNode*>(1);
    std::thread consumer([&] { got = q.Pop(60000); });
    // The thread may not have reached Pop yet. Either order gives null, because a closed queue
    // also refuses a Pop that starts later.
    q.Close();
    consumer.join();
    EXPECT_EQ(got, nullptr);
}

TEST(MsgQueue, APushWakesAWaitingConsumer) {
    GRAINLIB::WMsgQueue<CMsgMpNode> q(4);
    CMsgMpNode n;
    CMsgMpNode* got = nullptr;
    std::thread consumer([&] { got = q.Pop(60000); });
    // If the push comes first, Pop finds the entry there; otherwise the push ends its wait. The
    // result is the same.
    ASSERT_TRUE(q.Push(&n));
    // The consumer writes got without a lock, so it may be read only after the join.
    consumer.join();
    EXPECT_EQ(got, &n);
}
