// The meeting state: which setters emit on every call and which only on a
// change, what reset emits on a fresh object, and what it leaves alone.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "im/vlmeetingstatus.h"

namespace {

class MeetingStatusTest : public ::testing::Test {
protected:
    // A new object for each test matters here, because the expected signal counts depend on the
    // members still holding their initial values.
    void SetUp() override { m_status = VlMeetingStatus::createInstance(); }
    void TearDown() override { VlMeetingStatus::destroyInstance(); }
    VlMeetingStatus* m_status = nullptr;
};

TEST_F(MeetingStatusTest, SettersEmitAlwaysOrOnlyOnChange) {
    // One row per property: its name, whether its setter emits even for an unchanged value, and a
    // call that passes the value a fresh object holds. The initial value of meetingUIStatus is
    // true, unlike the other flags; passing false there would be a real change and prove nothing
    // about repeated values.
    struct Case {
        const char* property;
        bool always;
        std::function<void(VlMeetingStatus*)> setInitial;
    };
    const Case cases[] = {
        {"isInMeeting", true, [](VlMeetingStatus* s) { s->setIsInMeeting(false); }},
        {"hostUserId", false, [](VlMeetingStatus* s) { s->setHostUserId(0); }},
        {"curRoomId", true, [](VlMeetingStatus* s) { s->setCurRoomId(0); }},
        {"curRoomNo", true, [](VlMeetingStatus* s) { s->setCurRoomNo(QString()); }},
        {"isMarking", true, [](VlMeetingStatus* s) { s->setIsMarking(false); }},
        {"meetingType", true, [](VlMeetingStatus* s) { s->setMeetingType(0); }},
        {"meetingUIStatus", true, [](VlMeetingStatus* s) { s->setMeetingUIStatus(true); }},
        {"isR7Meeting", true, [](VlMeetingStatus* s) { s->setIsR7Meeting(false); }},
        {"isHost", true, [](VlMeetingStatus* s) { s->setIsHost(false); }},
        {"isPresenter", true, [](VlMeetingStatus* s) { s->setIsPresenter(false); }},
        {"meetingAccessId", false, [](VlMeetingStatus* s) { s->setMeetingAccessId(0); }},
        {"isBindTerminal", false, [](VlMeetingStatus* s) { s->setIsBindTerminal(false); }},
    };
    const QMetaObject* meta = m_status->metaObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // An unknown name gives index -1 and so an invalid property, which the assertion below
        // catches before the spy is built on its notify signal.
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
        ASSERT_TRUE(property.isValid() && property.hasNotifySignal());
        QSignalSpy spy(m_status, property.notifySignal());
        c.setInitial(m_status);  // the value it already holds
        EXPECT_EQ(spy.count(), c.always ? 1 : 0);
    }
    // Subtracting the offset leaves out properties inherited from QObject. The 12 equals the rows
    // above, so a property added to the class fails here until it gets a row.
    EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 12);
}

TEST_F(MeetingStatusTest, ResetOnAFreshObjectEmitsTheFiveThatAlwaysEmit) {
    // The spies have to be attached before the reset, since they record only what is emitted
    // afterwards.
    QSignalSpy inMeeting(m_status, &VlMeetingStatus::isInMeetingChanged);
    QSignalSpy roomId(m_status, &VlMeetingStatus::curRoomIdChanged);
    QSignalSpy roomNo(m_status, &VlMeetingStatus::curRoomNoChanged);
    QSignalSpy hostId(m_status, &VlMeetingStatus::hostUserIdChanged);
    QSignalSpy host(m_status, &VlMeetingStatus::isHostChanged);
    QSignalSpy presenter(m_status, &VlMeetingStatus::isPresenterChanged);
    QSignalSpy terminal(m_status, &VlMeetingStatus::isBindTerminalChanged);
    m_status->reset();
    ASSERT_EQ(inMeeting.count(), 1);
    // The first index picks the emission, the second its argument, so the new value carried by the
    // signal is checked too.
    EXPECT_FALSE(inMeeting.at(0).at(0).toBool());
    ASSERT_EQ(roomId.count(), 1);
    EXPECT_EQ(roomId.at(0).at(0).toUInt(), 0u);
    ASSERT_EQ(roomNo.count(), 1);
    EXPECT_EQ(roomNo.at(0).at(0).toString(), QString());
    ASSERT_EQ(host.count(), 1);
    EXPECT_FALSE(host.at(0).at(0).toBool());
    ASSERT_EQ(presenter.count(), 1);
    EXPECT_FALSE(presenter.at(0).at(0).toBool());
    // Host id and terminal binding already hold their reset values, and their setters stay silent
    // when nothing changes.
    EXPECT_EQ(hostId.count(), 0);
    EXPECT_EQ(terminal.count(), 0);
}

TEST_F(MeetingStatusTest, ResetKeepsSharingDeviceWindowAndAccessState) {
    // The window state starts as true, so it is set to false below; only a value unlike the
    // initial one can show that reset left it alone.
    EXPECT_TRUE(m_status->meetingUIStatus());
    m_status->setIsInMeeting(true);
    m_status->setHostUserId(7);
    m_status->setCurRoomId(5001);
    m_status->setCurRoomNo(QStringLiteral("88000001"));
    m_status->setIsR7Meeting(true);
    m_status->setMeetingType(2);
    m_status->setMeetingAccessId(42);
    m_status->setMeetingUIStatus(false);
    m_status->setIsBindTerminal(true);
    // Created after the host id became 7, so the single emission counted below is the change from
    // 7 to 0 made by reset.
    QSignalSpy hostId(m_status, &VlMeetingStatus::hostUserIdChanged);
    m_status->reset();
    EXPECT_FALSE(m_status->isInMeeting());
    EXPECT_EQ(m_status->hostUserId(), 0u);
    EXPECT_EQ(hostId.count(), 1);
    EXPECT_EQ(m_status->curRoomId(), 0u);
    EXPECT_TRUE(m_status->curRoomNo().isEmpty());
    // The terminal binding is cleared along with the meeting identity, unlike the four values
    // checked after it.
    EXPECT_FALSE(m_status->isBindTerminal());
    EXPECT_TRUE(m_status->isR7Meeting());
    EXPECT_EQ(m_status->meetingType(), 2);
    EXPECT_EQ(m_status->meetingAccessId(), 42);
    EXPECT_FALSE(m_status->meetingUIStatus());
}

}  // namespace
