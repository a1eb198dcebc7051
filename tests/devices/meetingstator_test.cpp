// The meeting device state: control and meeting transitions, the records it
// keeps and what it hands out outside a device-held meeting.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "attendees/attendeeservices.h"
#include "im/vlmeetingstatus.h"
#include "r7testsupport.h"
#include "video/cvideoui.h"

using namespace r7test;

namespace {

// Drives the MeetingStator singleton through control, meeting and clear calls and checks which
// device it holds, which record it hands out and what it signals. The TransitionCase table feeds
// one parameterized test that replays its steps in order and looks only at the end state. The
// tests after it call the setters directly and follow device records and audio lists. The order of
// calls matters throughout: a device meeting is taken only for the id already under control, so
// setR7Control comes before setR7Meeting.
struct Step {
    const char* op;  // "control", "meeting", "clear"
    uint64_t id;
};

// Expected state after the last step. currentId is 32 bits wide while the step ids are 64, so it
// holds the narrowed id.
struct TransitionCase {
    const char* name;
    std::vector<Step> steps;
    int32_t currentId;
    bool hasControl;
    bool r7Meeting;
};

class StatorTransitions : public R7Fixture, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(StatorTransitions, EndsInTheExpectedState) {
    MeetingStator* s = MeetingStator::getInstance();
    for (const Step& step : GetParam().steps) {
        // Only "control" and "meeting" are compared; whatever else a row names ends in clearR7,
        // and the id of such a step is not used.
        if (std::string(step.op) == "control")
            s->setR7Control(step.id);
        else if (std::string(step.op) == "meeting")
            s->setR7Meeting(step.id);
        else
            s->clearR7();
    }
    EXPECT_EQ(GetParam().currentId, s->currentR7Id());
    EXPECT_EQ(GetParam().hasControl, s->hasR7Control());
    EXPECT_EQ(GetParam().r7Meeting, s->isR7Meeting());
    // Other classes must give the same answer as the singleton; a transition that reached one but
    // not the others would fail only from here on.
    EXPECT_EQ(GetParam().r7Meeting, VlMeetingStatus::getInstance()->isR7Meeting());
    EXPECT_EQ(GetParam().r7Meeting, CVideoUI::deviceMeeting());
    // The attendee lists read the device meeting from there.
    EXPECT_EQ(GetParam().r7Meeting, AttendeeServices::isR7Meeting());
}

// Repeating control for kA keeps the meeting, while control for kB moves the current id and drops
// it. In the high-bit rows kA | (1ull << 32) narrows to the same int32_t as kA, yet no meeting may
// result, so ids have to be compared in full before they are narrowed.
INSTANTIATE_TEST_SUITE_P(
    Table, StatorTransitions,
    ::testing::Values(
        TransitionCase{"MeetingWithoutControl", {{"meeting", kA}}, 0, false, false},
        TransitionCase{"MeetingForOtherDevice", {{"control", kA}, {"meeting", kB}}, int32_t(kA), true, false},
        TransitionCase{"ControlThenMeeting", {{"control", kA}, {"meeting", kA}}, int32_t(kA), true, true},
        TransitionCase{
            "SameControlKeepsMeeting", {{"control", kA}, {"meeting", kA}, {"control", kA}}, int32_t(kA), true, true},
        TransitionCase{
            "OtherControlDropsMeeting", {{"control", kA}, {"meeting", kA}, {"control", kB}}, int32_t(kB), true, false},
        TransitionCase{"ClearForgetsAll", {{"control", kA}, {"meeting", kA}, {"clear", 0}}, 0, false, false},
        // Same low 32 bits, other high bits: not the controlled device.
        TransitionCase{"HighBitsDiffer", {{"control", kA}, {"meeting", kA | (1ull << 32)}}, int32_t(kA), true, false},
        TransitionCase{"HighBitsDifferInControl",
                       {{"control", kA}, {"meeting", kA}, {"control", kA | (1ull << 32)}},
                       int32_t(kA),
                       true,
                       false}),
    [](const ::testing::TestParamInfo<TransitionCase>& i) { return std::string(i.param.name); });

using Stator = R7Fixture;

// The same changed record is written twice: before the meeting, where it must be lost, and during
// it, where name and volume must both land.
TEST_F(Stator, RecordsOnlyDuringAMeetingOnAKnownDevice) {
    MeetingStator* s = MeetingStator::getInstance();
    s->setR7DeviceInfos({device(kA, "Room A", "10.0.0.5"), device(kB, "Room B")});
    // Not in a device meeting: the default record, and writes change nothing.
    R7::R7DeviceInfo def = s->currentR7DeviceInfo();
    // The default record is recognised by info_type 2, a zero id and an empty name.
    EXPECT_EQ(2, def.info_type);
    EXPECT_EQ(0u, def.r7id);
    EXPECT_TRUE(def.name.empty());
    s->setR7Control(kA);
    R7::R7DeviceInfo changed = device(kA, "Renamed");
    // Control alone does not open the record for writing, so "Room A" is still read once the
    // meeting starts.
    s->setCurrentR7DeviceInfo(changed);
    s->setR7Meeting(kA);
    EXPECT_EQ("Room A", s->currentR7DeviceInfo().name);
    EXPECT_EQ("10.0.0.5", s->currentR7DeviceInfo().ip);
    changed.volume = 35;
    s->setCurrentR7DeviceInfo(changed);
    EXPECT_EQ(35, s->currentR7DeviceInfo().volume);
    EXPECT_EQ("Renamed", s->currentR7DeviceInfo().name);
    // A later report replaces the record under the same key.
    s->setR7DeviceInfos({device(kA, "Again")});
    EXPECT_EQ("Again", s->currentR7DeviceInfo().name);
}

TEST_F(Stator, UnreportedDeviceGivesTheDefaultRecordEvenInAMeeting) {
    MeetingStator* s = MeetingStator::getInstance();
    s->setR7Control(555555555);
    s->setR7Meeting(555555555);
    // Without this check the default record below could simply mean that no device meeting is on,
    // which gives the same result.
    ASSERT_TRUE(s->isR7Meeting());
    EXPECT_EQ(2, s->currentR7DeviceInfo().info_type);
    EXPECT_EQ(0u, s->currentR7DeviceInfo().r7id);
}

TEST_F(Stator, WideIdsAreNotKeptAndCannotReplaceAnotherDevice) {
    MeetingStator* s = MeetingStator::getInstance();
    s->setR7DeviceInfos({device(kA, "Room A")});
    // Cut to 32 bits, the first id equals kA and would overwrite "Room A" if it were kept that
    // way. The second is 2147483653, just above the int32_t maximum of 2147483647.
    s->setR7DeviceInfos({device(kA | (1ull << 32), "Impostor"), device(0x80000000ull + 5, "Wide")});
    s->setR7Control(kA);
    s->setR7Meeting(kA);
    EXPECT_EQ("Room A", s->currentR7DeviceInfo().name);
}

TEST_F(Stator, AudioListsAreStoredAlwaysButLandInTheRecordOnlyInAMeeting) {
    MeetingStator* s = MeetingStator::getInstance();
    QSignalSpy flush(s, &MeetingStator::sig_flushR7DeviceInfo);
    QSignalSpy received(s, &MeetingStator::sig_r7DeviceListReceived);
    s->setR7DeviceInfos({device(kA, "Room A")});
    R7::R7DeviceInfoList list;
    list.speakers = {0, 2};
    list.mics = {1};
    list.cur_mic = 1;
    list.cur_speaker = 2;
    s->slot_getR7DeviceInfoList(list);
    EXPECT_EQ(1, flush.count());
    EXPECT_EQ(1, received.count());
    // The list can be read although no device is under control yet.
    EXPECT_EQ(QVector<int>({0, 2}), s->r7DeviceInfoList().speakers);
    s->setR7Control(kA);
    s->setR7Meeting(kA);
    EXPECT_EQ(0, s->currentR7DeviceInfo().cur_mic);  // stored before the meeting: not applied
    list.cur_mic = 3;
    list.cur_speaker = 1;
    s->slot_syncR7DeviceList(999, list);  // the id is not looked at
    EXPECT_EQ(2, flush.count());
    EXPECT_EQ(1, received.count());  // a sync is no answer: the loading screen stays
    EXPECT_EQ(3, s->currentR7DeviceInfo().cur_mic);
    EXPECT_EQ(1, s->currentR7DeviceInfo().cur_speaker);
    EXPECT_EQ(3, s->r7DeviceInfoList().cur_mic);
    // Clearing leaves the records and the list alone.
    s->clearR7();
    EXPECT_EQ(3, s->r7DeviceInfoList().cur_mic);
}

// The signal follows the call, not a change of value: this test sets no device, yet clearR7 and
// reset each emit once.
TEST_F(Stator, EveryClearTellsTheMeetingStatus) {
    QSignalSpy spy(VlMeetingStatus::getInstance(), &VlMeetingStatus::isR7MeetingChanged);
    MeetingStator::getInstance()->clearR7();
    MeetingStator::getInstance()->reset();
    EXPECT_EQ(2, spy.count());
}

}  // namespace
