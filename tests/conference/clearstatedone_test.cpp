// Closing a participant's open video channels through the container's writer:
// the exact messages sent, and nothing sent without a container or writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "conference/videochannelmanager.h"
#include "containerstub.h"
#include "fakesessionmanager.h"

namespace {

// Runs ClearStateDone against a real CConfMsgProcessor and compares the frames it leaves in the
// fake session with exact texts. Control goes from the channel manager to the writer that
// WriterContainer hands out, and from there to FakeSessionManager, whose sent list is what the
// tests inspect. The fixture fills three channels, two of them in state 2, before each test.
class WriterContainer : public ContainerStub {
public:
    explicit WriterContainer(IConfMsgWriter* writer) : m_writer(writer) {}
    IConfMsgWriter* GetMsgWriter() override { return m_writer; }

private:
    // Borrowed, not owned: the test keeps the writer alive, and null stands for a container
    // without one.
    IConfMsgWriter* m_writer;
};

VideoChannel Channel(BYTE mediaId, BYTE state) {
    VideoChannel c;
    c.MediaID = mediaId;
    c.State = state;
    return c;
}

class ClearStateDoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ties the processor to the fake session; if this failed, the checks for "nothing sent"
        // would pass without proving anything.
        ASSERT_EQ(1, processor.Init(&session));
        processor.SetSessionID(4);
        // Added out of order: the messages go out in ascending media id.
        channels.AddChannel(Channel(3, 2));
        channels.AddChannel(Channel(2, 1));
        channels.AddChannel(Channel(0, 2));
    }

    std::vector<std::string> SentTexts() const {
        std::vector<std::string> texts;
        for (const auto& s : session.sent) texts.push_back(FrameText(s.frame));
        return texts;
    }

    // Declared before the processor, which is given its address, so it is destroyed after it.
    FakeSessionManager session;
    CConfMsgProcessor processor;
    CVideoChannelManager channels;
};

TEST_F(ClearStateDoneTest, AnnouncesEachOpenChannelClosedInMediaIdOrder) {
    WriterContainer container(&processor);
    channels.ClearStateDone(7, &container);

    // Of the media ids 3, 2 and 0, only 3 and 0 are in state 2; id 2 is in state 1 and gets no
    // message.
    const std::vector<std::string> expected = {
        "<cmd id=\"6509\"><UserID val=\"7\" /><Video><ID val=\"0\" /><State val=\"0\" /></Video></cmd>",
        "<cmd id=\"6509\"><UserID val=\"7\" /><Video><ID val=\"3\" /><State val=\"0\" /></Video></cmd>"};
    EXPECT_EQ(expected, SentTexts());
    for (const auto& s : session.sent) EXPECT_EQ(4, s.session);
    EXPECT_EQ(2, channels.GetChannelState(0)) << "the table waits for the room's reply";
    EXPECT_EQ(2, channels.GetChannelState(3));
    EXPECT_EQ(1, channels.GetChannelState(2));
}

TEST_F(ClearStateDoneTest, SendsNothingWithoutContainerOrWriter) {
    channels.ClearStateDone(7, nullptr);
    WriterContainer noWriter(nullptr);
    channels.ClearStateDone(7, &noWriter);
    EXPECT_TRUE(session.sent.empty());
    EXPECT_EQ(0, session.sendCalls);
}

TEST_F(ClearStateDoneTest, SendsNothingWhenNoChannelIsOpen) {
    CVideoChannelManager closed;
    closed.AddChannel(Channel(1, 0));
    closed.AddChannel(Channel(2, 1));
    WriterContainer container(&processor);
    closed.ClearStateDone(7, &container);
    CVideoChannelManager().ClearStateDone(7, &container);
    EXPECT_EQ(0, session.sendCalls);
}

}  // namespace
