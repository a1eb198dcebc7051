// The transfer base on its own, against a session manager that only records:
// the folder text, which sessions an event belongs to and what becomes of
// sessions nobody claims, the two spare slots, a main session that cannot be
// created, and a focus asked before start.
#include "../kvlink/heapmsgbuffer.h"
#include "../kvreelplay/recordingsessions.h"
#include "filetransfer.h"
#include "transferharness.h"

using namespace reeltest;

namespace {

class Sessions : public RecordingSessions {
public:
    WORD next = 0;  // what CreateSession gives
    WORD CreateSession(const char*, DWORD, WORD, const GRAIN_NOTIFY*) override { return next; }
};

class Probe : public kvreelplay::CFileTransfer {
public:
    ~Probe() override {
        Retire();
        Stop();
    }
    using CFileTransfer::KeepSpareSession;
    using CFileTransfer::OnSessionEvent;
    const std::string& Folder() const { return m_folder; }
    const std::u16string& FolderText() const { return m_strFilePath; }
    uint16_t Spare(int i) const { return m_spare[i]; }
};

void AtOnce(MsgHandler* handler, void* param) { handler->HandleMessage(param); }

}  // namespace

TEST(TransferBase, FolderTextEndsInOneSlash) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {{"/data/set", "/data/set/"}, {"/data/set/", "/data/set/"}, {"/data/set\\", "/data/set/"}};
    for (const auto& c : cases) {
        Sessions sessions;
        HeapMsgBufferAllocator buffers;
        Owner owner;
        Probe t;
        ASSERT_TRUE(t.Bind(&sessions, &buffers, &AtOnce));
        ASSERT_EQ(t.Start(MakeGuid(1), 1, 2, 3, 31, "TCP:127.0.0.1:1", c.given, owner.Record()), S_OK);
        EXPECT_EQ(t.Folder(), c.kept) << c.given;
        EXPECT_EQ(t.FolderText(), Road::U16(c.kept));
        t.Stop();
    }
}

// The main session cannot be created: status 12 and one TRANSFER_FAILED, from
// the transfer's thread.
TEST(TransferBase, MainSessionThatCannotBeCreatedFailsWithStatus12) {
    Sessions sessions;
    HeapMsgBufferAllocator buffers;
    Owner owner;
    Probe t;
    ASSERT_TRUE(t.Bind(&sessions, &buffers, &AtOnce));
    EXPECT_EQ(t.SetFocus(0, 2, 0), 0);  // before start: nothing
    ASSERT_EQ(t.Start(MakeGuid(2), 5, 2, 3, 31, "TCP:127.0.0.1:1", "/data", owner.Record()), S_OK);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return owner.Count(TRANSFER_FAILED) == 1; }));
    EXPECT_EQ(t.GetStatus(), 12u);
    EXPECT_EQ(owner.Events()[0].id, 5);
}

// Events of a session nobody claims close it; spare sessions claim theirs and
// are dropped when they close; a third spare is closed at once.
TEST(TransferBase, SessionsNobodyClaimsAreClosed) {
    Sessions sessions;
    sessions.next = 1;
    HeapMsgBufferAllocator buffers;
    Owner owner;
    Probe t;
    ASSERT_TRUE(t.Bind(&sessions, &buffers, &AtOnce));
    ASSERT_EQ(t.Start(MakeGuid(3), 1, 2, 3, 31, "TCP:127.0.0.1:1", "/data", owner.Record()), S_OK);
    t.Stop();  // the thread ends; the lists stay ours
    sessions.closed.clear();
    t.KeepSpareSession(5);
    t.KeepSpareSession(6);
    t.KeepSpareSession(7);
    EXPECT_EQ(sessions.closed, std::vector<WORD>{7});
    EXPECT_EQ(t.Spare(0), 5);
    EXPECT_EQ(t.Spare(1), 6);
    SESSION_EVENT e{SESSION_EVENT_WRITABLE, 6, nullptr, 0, 0, 0};
    t.OnSessionEvent(e);
    EXPECT_EQ(sessions.closed, std::vector<WORD>{7});
    e = SESSION_EVENT{SESSION_EVENT_CLOSED, 5, nullptr, 0, 0, 0};
    t.OnSessionEvent(e);
    EXPECT_EQ(sessions.closed, (std::vector<WORD>{7, 5}));
    EXPECT_EQ(t.Spare(0), 0);
    e = SESSION_EVENT{SESSION_EVENT_CREATED, 9, nullptr, 0, 0, 0};
    t.OnSessionEvent(e);
    EXPECT_EQ(sessions.closed, (std::vector<WORD>{7, 5, 9}));
}
