// The meeting chat mirrored to the Bramble device this client controls, on
// the local device server: every message (id, time, text, plain names) while
// a device is controlled and none otherwise; the message at the top of the
// view only when it changes.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "R7.User.pb.h"
#include "r7testsupport.h"
#include "tools/cchatdisplayer.h"

namespace {

using namespace r7test;

const QDateTime kTime(QDate(2026, 3, 2), QTime(15, 4, 5));

class ChatMirrorTest : public R7Fixture {
protected:
    void SetUp() override {
        R7Fixture::SetUp();
        display = std::make_unique<CChatDisplayer>();
        display->setClock([] { return kTime; });
    }
    void TearDown() override {
        display.reset();
        R7Fixture::TearDown();
    }
    void say(const QString& text, const QString& from = QStringLiteral("Guest")) {
        display->recvMessage(9, 0, QColor(0x33, 0x33, 0x33), text, 77, from, 0, QString(),
                             QFont(QStringLiteral("Arial"), 10));
    }
    std::vector<BramblePeer::Request> requestsOf(quint16 command, size_t from) const {
        std::vector<BramblePeer::Request> out;
        const auto& all = peer().requests();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].command == command) out.push_back(all[i]);
        return out;
    }

    std::unique_ptr<CChatDisplayer> display;
};

TEST_F(ChatMirrorTest, MessagesGoToTheControlledDeviceOnly) {
    const size_t mark = peer().requests().size();
    say(QStringLiteral("before control"));
    sync();
    EXPECT_TRUE(requestsOf(312, mark).empty());

    MeetingStator::getInstance()->setR7Control(kA);
    say(QStringLiteral("a &lt;tag&gt;"), QStringLiteral("Guest <b>"));
    display->recvMessage(9, 0, QColor(), QString(), 0, QString(), 0, QString(), QFont());  // empty: nothing
    sync();
    const std::vector<BramblePeer::Request> sent = requestsOf(312, mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].r7id, kA);
    R7::User::SyncChatMessageReq req;
    ASSERT_TRUE(req.ParseFromArray(sent[0].body.constData(), sent[0].body.size()));
    EXPECT_EQ(req.time(), kTime.toMSecsSinceEpoch());
    EXPECT_EQ(req.content(), "a &lt;tag&gt;");
    EXPECT_EQ(req.from_name(), "Guest <b>");
    EXPECT_EQ(req.to_name(), "all");

    MeetingStator::getInstance()->reset();
    say(QStringLiteral("after control"));
    sync();
    EXPECT_EQ(requestsOf(312, mark).size(), 1u);
}

TEST_F(ChatMirrorTest, TheTopMessageGoesOnlyWhenItChanges) {
    int tick = 0;
    display->setClock([&tick] { return kTime.addSecs(tick++); });
    display->resize(300, 120);
    display->show();
    for (int i = 0; i < 30; ++i) say(QStringLiteral("message %1").arg(i));
    MeetingStator::getInstance()->setR7Control(kA);
    const size_t mark = peer().requests().size();
    auto windowTimes = [&] {
        std::vector<qint64> times;
        for (const BramblePeer::Request& r : requestsOf(314, mark)) {
            R7::User::SyncChatWindowReq req;
            if (req.ParseFromArray(r.body.constData(), r.body.size())) times.push_back(req.time());
        }
        return times;
    };
    // At the end: a later message is at the top.
    display->onScroll(display->verticalScrollBar()->value());
    display->onScroll(display->verticalScrollBar()->value());  // the same top message: nothing new
    sync();
    std::vector<qint64> times = windowTimes();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GT(times[0], kTime.toMSecsSinceEpoch());
    // Scrolled to the top: the first message, once.
    display->verticalScrollBar()->setValue(0);
    display->onScroll(0);
    sync();
    times = windowTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[1], kTime.toMSecsSinceEpoch());
}

}  // namespace
