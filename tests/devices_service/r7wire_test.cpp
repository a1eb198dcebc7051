// The Bramble device service wire: header and message known answers, the
// enumerations' exact value sets, parse cases, reassembly however the stream
// is split, and the reply dispatch's routes.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <functional>
#include <memory>
#include <vector>

#include "R7.User.pb.h"
#include "devices/r7callbackcontainer.h"
#include "devices/r7pkgheader.h"
#include "devices/r7records.h"
#include "shell/vlsignaler.h"
#include "support/qtmessagecapture.h"

namespace {

QByteArray hex(const QByteArray& b) { return b.toHex(' ').toUpper(); }
QByteArray hex(const std::string& s) { return hex(QByteArray::fromStdString(s)); }
// Turns the spaced notation used throughout into bytes. The tests compare through hex() in the
// same notation, so a failure prints readable bytes.
QByteArray unhex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Builds a packet with the default version. The body length is not set here: the codec's packet()
// fills it in from the body it is given.
QByteArray packet(quint16 command, quint32 packetid, quint64 r7id, qint16 status, const QByteArray& body,
                  quint32 sessionid = 0, quint32 serverid = 0) {
    R7::R7PkgHeader h;
    h.command = command;
    h.packetid = packetid;
    h.r7id = r7id;
    h.status = status;
    h.sessionid = sessionid;
    h.serverid = serverid;
    return R7::R7PkgHeaderCodec::packet(h, body);
}

QByteArray bytesOf(const google::protobuf::MessageLite& m) { return QByteArray::fromStdString(m.SerializeAsString()); }

// Pins the 30-byte little-endian header: version in 2 bytes, command in 2, packet id in 4, body
// length in 4 and device id in 8, followed by session id, server id and status in the last 10.
TEST(R7Wire, HeaderKnownAnswers) {
    R7::R7PkgHeader h;
    EXPECT_EQ(h.version, 1);
    // A fresh header carries the command 0xFFFF, which none of the routes below use, so a header
    // whose command was forgotten reaches no callback.
    EXPECT_EQ(h.command, 0xFFFF);
    h.command = 256;
    h.packetid = 5;
    h.length = 2;
    h.r7id = 772;
    QByteArray out;
    R7::R7PkgHeaderCodec::writeHeader(h, &out);
    // Command 256 appears as 00 01 and device 772, which is 0x0304, as 04 03: low byte first. The
    // ten zero bytes at the end are the session id, the server id and the status.
    EXPECT_EQ(hex(out), hex(unhex("01 00 00 01 05 00 00 00 02 00 00 00 04 03 00 00 00 00 00 00") + QByteArray(10, 0)));

    R7::R7PkgHeader beat;
    beat.command = 2;
    beat.packetid = 7;
    // A packet without a body is the bare header: 8 bytes written out and 22 zeros make 30.
    EXPECT_EQ(hex(R7::R7PkgHeaderCodec::packet(beat, {})), hex(unhex("01 00 02 00 07 00 00 00") + QByteArray(22, 0)));

    // Every field read back where it was written, the signed ones included.
    R7::R7PkgHeader all;
    all.version = -2;
    all.command = 0x1234;
    all.packetid = 0xA1B2C3D4;
    all.length = 9;
    // Eight different bytes, so a swapped or dropped byte anywhere in the device id changes the
    // value read back.
    all.r7id = 0x0102030405060708ull;
    all.sessionid = 11;
    all.serverid = 22;
    all.status = -1;
    QByteArray bytes;
    R7::R7PkgHeaderCodec::writeHeader(all, &bytes);
    // Stops the test if the size is wrong, because readHeader gets a bare pointer and no length to
    // check against.
    ASSERT_EQ(bytes.size(), 30);
    R7::R7PkgHeader back;
    R7::R7PkgHeaderCodec::readHeader(bytes.constData(), &back);
    EXPECT_EQ(back.version, -2);
    EXPECT_EQ(back.command, 0x1234);
    EXPECT_EQ(back.packetid, 0xA1B2C3D4u);
    EXPECT_EQ(back.length, 9u);
    EXPECT_EQ(back.r7id, 0x0102030405060708ull);
    EXPECT_EQ(back.sessionid, 11u);
    EXPECT_EQ(back.serverid, 22u);
    EXPECT_EQ(back.status, -1);
}

// Fixes the bytes of a few messages. The first byte of a field is its number times eight plus the
// wire type, so 08 is field 1 as a varint and the value follows.
TEST(R7Wire, MessageKnownAnswers) {
    R7::User::UserLoginReq windows;
    windows.set_client_type(R7::Base::R7_CLIENT_WINDOWS);
    EXPECT_EQ(hex(windows.SerializeAsString()), "08 03");
    R7::User::UserLoginReq mac;
    mac.set_client_type(R7::Base::R7_CLIENT_MAC);
    EXPECT_EQ(hex(mac.SerializeAsString()), "08 04");
    R7::User::SetLayoutReq tile;
    tile.set_layout(R7::Base::R7_LAYOUT_TILE);
    EXPECT_EQ(hex(tile.SerializeAsString()), "08 04");
    R7::User::SetR7ZoomCameraReq zoom;
    zoom.set_scaling(100);
    zoom.set_x(2500);
    // A field set to zero is still written, as 18 00 here, because these messages keep track of
    // whether a field was set. Leaving out the call would change the bytes.
    zoom.set_y(0);
    zoom.set_width(0);
    zoom.set_height(0);
    EXPECT_EQ(hex(zoom.SerializeAsString()), "08 64 10 C4 13 18 00 20 00 28 00");
    // A negative int32 takes ten bytes.
    R7::User::SetVolumeReq negative;
    negative.set_volume(-1);
    // The value is widened to 64 bits before it is written. Nine bytes of seven bits carry 63 of
    // them and the final 01 carries the last.
    EXPECT_EQ(hex(negative.SerializeAsString()), "08 FF FF FF FF FF FF FF FF FF 01");
}

TEST(R7Wire, EnumerationsHaveExactValueSets) {
    // Both ends are included: range(256, 262) gives seven values.
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) v.push_back(i);
        return v;
    };
    // Keeps the order of its parts. The scan below collects values in rising order, so the parts
    // have to be given in rising order too.
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* name;
        bool (*valid)(int);
        std::vector<int> values;
    } enums[] = {
        {"R7Enum1", R7::Base::R7Enum1_IsValid, {0, 1, 2}},
        {"R7ResultCode", R7::Base::R7ResultCode_IsValid, join({0, 1, 2, 3}, range(256, 262))},
        {"R7Enum3", R7::Base::R7Enum3_IsValid, {110, 120, 130, 140}},
        {"R7ClientType", R7::Base::R7ClientType_IsValid, range(0, 4)},
        {"R7InfoType", R7::Base::R7InfoType_IsValid, {0, 1, 2}},
        {"R7LayoutType", R7::Base::R7LayoutType_IsValid, range(0, 4)},
        {"R7WindowType", R7::Base::R7WindowType_IsValid, {0, 1, 2}},
        {"R7StateType", R7::Base::R7StateType_IsValid, range(0, 4)},
        {"R7SoundVideoType", R7::Base::R7SoundVideoType_IsValid, {0, 1, 2}},
        {"R7Enum10", R7::Base::R7Enum10_IsValid, range(0, 3)},
        {"R7Enum11", R7::Base::R7Enum11_IsValid, range(0, 3)},
        {"R7CommandType", R7::Base::R7CommandType_IsValid,
         join(join(join(range(256, 263), range(272, 277)), range(288, 291)), range(304, 349))},
        {"R7Enum13", R7::Base::R7Enum13_IsValid, range(32768, 32775)},
    };
    for (const auto& e : enums) {
        std::vector<int> accepted;
        // Tries every number from just below zero to beyond the largest expected value, 32775.
        // Comparing whole lists catches a value too many as well as one missing, for instance
        // inside the gap between 3 and 256.
        for (int v = -2; v <= 33000; ++v) {
            if (e.valid(v)) accepted.push_back(v);
        }
        EXPECT_EQ(accepted, e.values) << e.name;
    }
}

TEST(R7Wire, ParseCases) {
    // An out-of-set state in an optional field reads as unset and survives
    // among the unknown fields, written again after the known ones.
    R7::User::GetR7InfoRsp info;
    // The bytes are field 1 with 7, field 13 (68) with 5 and field 14 (70) with 10. The state's
    // set ends at 4, so 5 is not taken as a state, while the volume after it is still read.
    ASSERT_TRUE(info.ParseFromString(unhex("08 07 68 05 70 0A").toStdString()));
    EXPECT_FALSE(info.has_state());
    EXPECT_EQ(info.state(), 0);
    EXPECT_EQ(info.volume(), 10);
    // The known fields 1 and 14 come first and the refused field 13 moves to the end, so the bytes
    // are kept but their order is not.
    EXPECT_EQ(hex(info.SerializeAsString()), "08 07 70 0A 68 05");
    // The same in a required field fails the whole message.
    R7::User::GetR7StateRsp state;
    // The same out-of-set 5, now in field 3. Since the value does not count as set, a required
    // field is missing and parsing reports failure; the next line differs only in a valid 3.
    EXPECT_FALSE(state.ParseFromString(unhex("08 07 10 01 18 05").toStdString()));
    EXPECT_TRUE(state.ParseFromString(unhex("08 07 10 01 18 03").toStdString()));
    // A control reply without its device id fails.
    R7::User::GetR7ControlRsp control;
    EXPECT_FALSE(control.ParseFromString(unhex("10 01 28 00").toStdString()));
    // Packed microphones parse as the unpacked form; written unpacked.
    R7::User::R7DeviceInfoList packed;
    // 12 is field 2 with a length, here two bytes holding 3 and 4. The unpacked form repeats the
    // tag 10 before each value instead, and a reader has to accept both.
    ASSERT_TRUE(packed.ParseFromString(unhex("12 02 03 04").toStdString()));
    R7::User::R7DeviceInfoList unpacked;
    ASSERT_TRUE(unpacked.ParseFromString(unhex("10 03 10 04").toStdString()));
    EXPECT_EQ(packed.SerializeAsString(), unpacked.SerializeAsString());
    EXPECT_EQ(hex(packed.SerializeAsString()), "10 03 10 04");
    // An unknown field number 20 survives after field 16.
    R7::User::GetR7InfoRsp extra;
    // These tags take two bytes: A0 01 is 160, field 20 times eight, and 80 01 is 128, field 16
    // times eight. On writing, the known field 16 goes ahead of the unknown one.
    ASSERT_TRUE(extra.ParseFromString(unhex("A0 01 07 80 01 01").toStdString()));
    EXPECT_EQ(extra.cur_speaker(), 1);
    EXPECT_EQ(hex(extra.SerializeAsString()), "80 01 01 A0 01 07");
    // An empty body is a device-information reply but no state reply.
    EXPECT_TRUE(R7::User::GetR7InfoRsp().ParseFromString(""));
    // The state reply has required fields, so an empty body cannot satisfy it; the
    // device-information reply has none.
    EXPECT_FALSE(R7::User::GetR7StateRsp().ParseFromString(""));
}

TEST(R7Records, Conversions) {
    R7::User::GetR7InfoRsp rsp;
    rsp.set_name("Room A");
    rsp.set_state(R7::Base::R7_STATE_INMEETING);
    rsp.set_r7id(123456789);
    R7::R7DeviceInfo info;
    info.setFromInfoRsp(rsp);
    EXPECT_EQ(info.name, "Room A");
    EXPECT_EQ(info.state, 3);
    EXPECT_EQ(info.r7id, 123456789u);
    // What the reply leaves unset must come out as zero or empty in the record, not as an
    // undefined value.
    EXPECT_EQ(info.info_type, 0);
    EXPECT_TRUE(info.ip.empty());
    EXPECT_TRUE(info.resolution_list.empty());
    // A reply with nothing set converts as well, giving device id 0 and an empty name.
    R7::R7DeviceInfo empty;
    empty.setFromInfoRsp(R7::User::GetR7InfoRsp());
    EXPECT_EQ(empty.r7id, 0u);
    EXPECT_TRUE(empty.name.empty());

    R7::User::R7DeviceInfoList msg;
    msg.add_speakers(0);
    msg.add_speakers(2);
    msg.add_mics(1);
    msg.set_cur_mic(1);
    msg.set_cur_speaker(0);
    msg.add_speaker_names("built-in");
    R7::R7DeviceInfoList list;
    // Fills the record in place. The lists keep the order of the message, and an identifier of 0
    // is an ordinary entry that must not be dropped.
    R7::toR7DeviceInfoList(msg, list);
    EXPECT_EQ(list.speakers, (QVector<int>{0, 2}));
    EXPECT_EQ(list.mics, (QVector<int>{1}));
    EXPECT_EQ(list.cur_mic, 1);
    EXPECT_EQ(list.cur_speaker, 0);
}

// ---- reassembly ------------------------------------------------------------

QByteArray infoReply(int i, int nameSize = 8) {
    R7::User::GetR7InfoRsp rsp;
    // The same number goes into the body's device id and the header's packet id, so a test can
    // tell whether a body was delivered with its own header. The header's device id stays 5 and
    // plays no part in that check.
    rsp.set_r7id(static_cast<quint64>(i));
    rsp.set_name(std::string(static_cast<size_t>(nameSize), 'n'));
    return packet(319, static_cast<quint32>(i), 5, 0, bytesOf(rsp));
}

// Feeds one stream to the reader in different pieces and expects the same packets each time. A cut
// at 13 falls inside the first header, one at 35 five bytes into the first body.
TEST(R7FrameReader, SplitsAndJoins) {
    const struct {
        const char* name;
        int packets;
        int piece;    // bytes per read; 0: everything in one read
        int splitAt;  // > 0: one cut at this offset instead
    } splits[] = {
        {"one byte per read", 3, 1, 0}, {"header split", 1, 0, 13},   {"two in one read", 2, 0, 0},
        {"ten in one read", 10, 0, 0},  {"body split", 2, 0, 30 + 5}, {"odd pieces", 10, 7, 0},
    };
    for (const auto& s : splits) {
        SCOPED_TRACE(s.name);
        QByteArray stream;
        for (int i = 0; i < s.packets; ++i) stream += infoReply(i + 1);
        // With no body to wait for, this packet has to be reported as soon as its header is in,
        // even though no further byte arrives to push it out.
        stream += packet(3, 99, 0, 0, {});  // a bodiless packet closes the stream
        std::vector<QByteArray> reads;
        if (s.splitAt > 0) {
            reads = {stream.left(s.splitAt), stream.mid(s.splitAt)};
        } else if (s.piece > 0) {
            for (int at = 0; at < stream.size(); at += s.piece) reads.push_back(stream.mid(at, s.piece));
        } else {
            reads = {stream};
        }
        R7::R7FrameReader reader(R7::R7PkgHeaderCodec::kMaxBodyLength);
        std::vector<quint32> ids;
        for (const QByteArray& r : reads) {
            qint64 at = 0;
            // next() reports how many bytes it took, which may be fewer than were offered, since
            // one read can hold several packets. The loop offers the rest again until the read is
            // used up.
            while (at < r.size()) {
                R7::R7FrameReader::FrameView f;
                at += reader.next(r.constData() + at, r.size() - at, &f);
                // An incomplete view means that the bytes were taken but the packet needs more;
                // its header and body are not looked at.
                if (!f.complete) continue;
                if (f.header.command == 319) {
                    R7::User::GetR7InfoRsp rsp;
                    ASSERT_TRUE(rsp.ParseFromArray(f.body.data(), static_cast<int>(f.body.size())));
                    EXPECT_EQ(rsp.r7id(), f.header.packetid);
                }
                ids.push_back(f.header.packetid);
            }
        }
        std::vector<quint32> expected;
        for (int i = 0; i < s.packets; ++i) expected.push_back(static_cast<quint32>(i + 1));
        expected.push_back(99);
        // One comparison covers loss, repetition and order: for three packets the ids must be 1,
        // 2, 3, 99.
        EXPECT_EQ(ids, expected);
        // The stream ends on a packet boundary, so nothing may be left waiting.
        EXPECT_EQ(reader.buffered(), 0);
    }
}

// Takes the length limit from both sides: a body of exactly the limit is accepted, and one byte
// more is refused.
TEST(R7FrameReader, CapAndLargeBody) {
    R7::R7FrameReader reader(R7::R7PkgHeaderCodec::kMaxBodyLength);
    // A body of exactly the cap in 1 KiB pieces comes out whole.
    const QByteArray body(int(R7::R7PkgHeaderCodec::kMaxBodyLength), 'x');
    const QByteArray big = packet(343, 4, 1, 0, body);
    int complete = 0;
    for (int at = 0; at < big.size(); at += 1024) {
        const QByteArray piece = big.mid(at, 1024);
        qint64 used = 0;
        while (used < piece.size()) {
            R7::R7FrameReader::FrameView f;
            used += reader.next(piece.constData() + used, piece.size() - used, &f);
            if (f.complete) {
                ++complete;
                EXPECT_EQ(f.body.size(), size_t(body.size()));
            }
        }
        // Checked after every piece, so the reader may at no time hold more than one header and
        // one body of the largest size.
        EXPECT_LE(reader.buffered(), qint64(R7::R7PkgHeaderCodec::kMaxBodyLength) + 30);
    }
    EXPECT_EQ(complete, 1);
    // One byte over the cap fails at the header; nothing more is taken.
    R7::R7PkgHeader over;
    over.command = 319;
    over.length = R7::R7PkgHeaderCodec::kMaxBodyLength + 1;
    QByteArray head;
    R7::R7PkgHeaderCodec::writeHeader(over, &head);
    R7::R7FrameReader::FrameView f;
    // The 30 header bytes count as taken although the packet is refused, since the length has to
    // be read before it can be judged.
    EXPECT_EQ(reader.next(head.constData(), head.size(), &f), 30);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.rejectedLength(), R7::R7PkgHeaderCodec::kMaxBodyLength + 1);
    // Once failed, the reader takes no more input until reset() clears the failure, so bytes
    // behind a refused header are not mistaken for a new packet.
    EXPECT_EQ(reader.feed("abc", 3), 0);
    reader.reset();
    EXPECT_FALSE(reader.failed());
}

// ---- reply dispatch --------------------------------------------------------

TEST(R7Dispatch, PacketIdsAreSharedAndSkipZero) {
    // The three kinds of callback draw their ids from one counter, giving 1, 2, 3. A packet id
    // therefore does not depend on which table holds the callback.
    R7CallbackContainer c;
    EXPECT_EQ(c.addStatusCallback([](R7::R7ResponeStatus) {}), 1u);
    EXPECT_EQ(c.addGetR7InfoCallback([](R7::R7ResponeStatus, R7::User::GetR7InfoRsp) {}), 2u);
    EXPECT_EQ(c.addGetR7ControlCallback([](R7::R7ResponeStatus, R7::User::GetR7ControlRsp, unsigned, unsigned) {}), 3u);
    // Moves the counter to the largest 32-bit value. The next step would wrap to 0, which is
    // passed over, so the id after 0xFFFFFFFF is 1.
    c.setNextPacketId(0xFFFFFFFFu);
    EXPECT_EQ(c.addStatusCallback([](R7::R7ResponeStatus) {}), 0xFFFFFFFFu);
    EXPECT_EQ(c.addStatusCallback([](R7::R7ResponeStatus) {}), 1u) << "0 marks device-originated packets";
}

TEST(R7Dispatch, RoutesByCommand) {
    // Every reply command, with the kind of callback it must reach.
    enum Kind { Status, Control, Info, State, Name, Resolution, SetList, GetList, None };
    // Each command is tried against each of the eight kinds of callback, 33 * 8 = 264 cases. A
    // packet id alone is not enough: the command must also belong to the table in which that id is
    // registered.
    std::vector<std::pair<quint16, Kind>> routes;
    for (quint16 c :
         {3, 257, 261, 263, 275, 277, 289, 291, 305, 307, 309, 311, 313, 315, 317, 325, 329, 335, 337, 339, 349}) {
        routes.push_back({c, Status});
    }
    routes.insert(routes.end(), {{273, Control},
                                 {319, Info},
                                 {327, State},
                                 {331, Name},
                                 {333, Resolution},
                                 {341, SetList},
                                 {343, GetList},
                                 {321, None},
                                 {323, None},
                                 {345, None},
                                 {347, None},
                                 {999, None}});
    // None is left out because no callback can be registered for it. Commands routed to None must
    // therefore be refused in all eight rounds.
    const Kind kinds[] = {Status, Control, Info, State, Name, Resolution, SetList, GetList};
    for (const auto& route : routes) {
        for (Kind registered : kinds) {
            // A new container for every case, so an entry left over by a refused command cannot be
            // hit by the next one.
            R7CallbackContainer c;
            int called = 0;
            int status = -9;
            // Shared by all kinds; the typed callbacks drop their message and pass only the status
            // on, so the checks below are the same for each.
            auto st = [&](R7::R7ResponeStatus s) { ++called, status = s; };
            quint32 id = 0;
            switch (registered) {
                case Status:
                    id = c.addStatusCallback(st);
                    break;
                case Control:
                    id = c.addGetR7ControlCallback(
                        [&](R7::R7ResponeStatus s, R7::User::GetR7ControlRsp, unsigned, unsigned) { st(s); });
                    break;
                case Info:
                    id = c.addGetR7InfoCallback([&](R7::R7ResponeStatus s, R7::User::GetR7InfoRsp) { st(s); });
                    break;
                case State:
                    id = c.addGetR7StateCallback([&](R7::R7ResponeStatus s, R7::User::GetR7StateRsp) { st(s); });
                    break;
                case Name:
                    id = c.addGetR7NameCallback([&](R7::R7ResponeStatus s, R7::User::GetR7NameRsp) { st(s); });
                    break;
                case Resolution:
                    id = c.addSetR7ResolutionCallback(
                        [&](R7::R7ResponeStatus s, R7::User::SetR7ResolutionRsp) { st(s); });
                    break;
                case SetList:
                    id = c.addSetR7DeviceInfoListCallback(
                        [&](R7::R7ResponeStatus s, R7::User::R7DeviceInfoList) { st(s); });
                    break;
                case GetList:
                    id = c.addGetR7deviceInfoListCallback(
                        [&](R7::R7ResponeStatus s, R7::User::R7DeviceInfoList) { st(s); });
                    break;
                case None:
                    break;
            }
            // Bodies that parse as every typed reply.
            R7::User::GetR7StateRsp any;
            any.set_r7id(1);
            any.set_valid(true);
            any.set_state(R7::Base::R7_STATE_FREE);
            R7::User::GetR7NameRsp named;
            named.set_r7id(1);
            named.set_name("x");
            // Stays empty for replies that need no field. The four typed replies with required
            // fields get a minimal body, because one that fails to parse would pass status 1 and
            // break the check for 0.
            QByteArray body;
            if (route.first == 327) body = bytesOf(any);
            if (route.first == 331) body = bytesOf(named);
            if (route.first == 333) body = unhex("0A 01 78");
            if (route.first == 273) body = unhex("08 01");
            R7::R7PkgHeader h;
            h.command = route.first;
            h.packetid = id;
            // call() returns whether some callback took the packet. On a mismatch it must return
            // false and run nothing.
            const bool taken = c.call(h, body);
            const bool match = route.second == registered;
            EXPECT_EQ(taken, match) << route.first << " kind " << registered;
            EXPECT_EQ(called, match ? 1 : 0) << route.first << " kind " << registered;
            if (match) {
                EXPECT_EQ(status, 0);
                // The first reply used up the entry, so a repeated packet with the same id and
                // command is refused.
                EXPECT_FALSE(c.call(h, body)) << "a second reply finds nothing";
            }
        }
    }
}

// Covers what a callback is told when things go wrong. The values 0, 1, 2 and -1 pass through, and
// other codes become the general failure 1: a received 7 arrives as 1.
TEST(R7Dispatch, StatusesAndBrokenBodies) {
    const struct {
        qint16 received;
        int passed;
    } statuses[] = {{0, 0}, {1, 1}, {2, 2}, {-1, -1}, {3, 1}, {7, 1}};
    for (const auto& s : statuses) {
        R7CallbackContainer c;
        int got = -9;
        R7::R7PkgHeader h;
        h.command = 257;
        h.status = s.received;
        h.packetid = c.addStatusCallback([&](R7::R7ResponeStatus st) { got = st; });
        EXPECT_TRUE(c.call(h, QByteArray()));
        EXPECT_EQ(got, s.passed) << s.received;
    }
    // The control reply hands the header's session and server ids; a body
    // that does not parse is no success whatever the header says.
    R7CallbackContainer c;
    unsigned session = 0, server = 0;
    int got = -9;
    R7::R7PkgHeader h;
    h.command = 273;
    h.sessionid = 11;
    h.serverid = 22;
    h.packetid =
        c.addGetR7ControlCallback([&](R7::R7ResponeStatus s, R7::User::GetR7ControlRsp r, unsigned se, unsigned sv) {
            got = s;
            session = se;
            server = sv;
            EXPECT_EQ(r.r7id(), 5u);
        });
    // 08 05 is just the device id 5, which is enough for a control reply to parse. The session and
    // server ids come from the header, not from the body.
    EXPECT_TRUE(c.call(h, unhex("08 05")));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(session, 11u);
    EXPECT_EQ(server, 22u);
    h.packetid = c.addGetR7ControlCallback(
        [&](R7::R7ResponeStatus s, R7::User::GetR7ControlRsp, unsigned, unsigned) { got = s; });
    // 10 01 sets only field 2. The header's status is still 0, so the 1 that arrives can come only
    // from the failed parse.
    EXPECT_TRUE(c.call(h, unhex("10 01")));
    EXPECT_EQ(got, 1) << "a grant without its device id is no grant";
    h.command = 319;
    h.packetid = c.addGetR7InfoCallback([&](R7::R7ResponeStatus s, R7::User::GetR7InfoRsp r) {
        got = s;
        EXPECT_EQ(r.r7id(), 9u) << "the message as far as it was read";
    });
    // Device id 9 is complete, but the next field announces five bytes and only one follows.
    // Parsing fails and the status becomes 1, yet the callback still gets the id that was read
    // before the break.
    EXPECT_TRUE(c.call(h, unhex("08 09 12 05 61")));
    EXPECT_EQ(got, 1);
    // Broken bodies use up their entries just like good ones, so nothing is left behind to time
    // out later.
    EXPECT_EQ(c.size(), 0);
}

// Holds every reply table to the same order: the callback runs while its entry is still
// registered, a second reply during that time is refused, and the entry is removed afterwards. The
// trace rule is switched on because the lines being counted are debug output.
TEST(R7Dispatch, CallbackRunsBeforeItsEntryGoes) {
    QLoggingCategory::setFilterRules("velmora.trace.debug=true");
    testsupport::QtMessageCapture log;
    // Each reply table with the line it writes once its callback has run.
    const struct {
        quint16 command;
        const char* called;
    } tables[] = {{257, nullptr},
                  {273, "r7 call r7 control callback of"},
                  {319, nullptr},
                  {327, "r7 call r7 state callback of"},
                  {331, "r7 call r7 name callback of"},
                  {333, "r7 call r7 resolution callback of"},
                  {341, "SetR7DeviceInfoListCallbacks callback by"},
                  {343, nullptr}};
    for (const auto& t : tables) {
        R7CallbackContainer c;
        R7::R7PkgHeader h;
        h.command = t.command;
        int calls = 0;
        // Both flags start at the opposite of what is expected, so a callback that never ran
        // cannot pass the checks.
        bool presentWhileRunning = false;
        bool secondReplyTaken = true;
        quint32 registeredInside = 0;
        // Runs inside the callback under test. It sends the same reply again and registers a new
        // callback, which for command 257 goes into the very table being worked on; removing the
        // finished entry must not take the new one with it.
        auto inside = [&] {
            ++calls;
            // h is captured by reference, so this reads the id assigned after registration; the
            // callback runs only later, from call().
            presentWhileRunning = c.contains(h.packetid);
            secondReplyTaken = c.call(h, QByteArray());
            registeredInside = c.addStatusCallback([](R7::R7ResponeStatus) {});
        };
        switch (t.command) {
            case 257:
                h.packetid = c.addStatusCallback([&](R7::R7ResponeStatus) { inside(); });
                break;
            case 273:
                h.packetid = c.addGetR7ControlCallback(
                    [&](R7::R7ResponeStatus, R7::User::GetR7ControlRsp, unsigned, unsigned) { inside(); });
                break;
            case 319:
                h.packetid = c.addGetR7InfoCallback([&](R7::R7ResponeStatus, R7::User::GetR7InfoRsp) { inside(); });
                break;
            case 327:
                h.packetid = c.addGetR7StateCallback([&](R7::R7ResponeStatus, R7::User::GetR7StateRsp) { inside(); });
                break;
            case 331:
                h.packetid = c.addGetR7NameCallback([&](R7::R7ResponeStatus, R7::User::GetR7NameRsp) { inside(); });
                break;
            case 333:
                h.packetid =
                    c.addSetR7ResolutionCallback([&](R7::R7ResponeStatus, R7::User::SetR7ResolutionRsp) { inside(); });
                break;
            case 341:
                h.packetid = c.addSetR7DeviceInfoListCallback(
                    [&](R7::R7ResponeStatus, R7::User::R7DeviceInfoList) { inside(); });
                break;
            default:
                h.packetid = c.addGetR7deviceInfoListCallback(
                    [&](R7::R7ResponeStatus, R7::User::R7DeviceInfoList) { inside(); });
        }
        // The body is empty, so replies with required fields do not parse. Their callbacks run all
        // the same, and the status is not looked at here.
        EXPECT_TRUE(c.call(h, QByteArray())) << t.command;
        EXPECT_EQ(calls, 1) << t.command << ": a reply from inside the callback runs it no second time";
        EXPECT_TRUE(presentWhileRunning) << t.command;
        EXPECT_FALSE(secondReplyTaken) << t.command;
        EXPECT_FALSE(c.contains(h.packetid)) << t.command;
        EXPECT_TRUE(c.contains(registeredInside)) << t.command;
        const QString called = t.called ? QString("%1 %2").arg(t.called).arg(h.packetid) : QString();
        if (t.called) {
            // Exactly one line with this packet id shows that the refused inner reply did not log
            // a second call.
            EXPECT_EQ(log.lines(called).size(), 1) << t.command;
        }
    }
    // A callback may end the container that called it.
    auto owner = std::make_unique<R7CallbackContainer>();
    R7::R7PkgHeader h;
    h.command = 331;
    bool ran = false;
    h.packetid = owner->addGetR7NameCallback([&](R7::R7ResponeStatus, R7::User::GetR7NameRsp) {
        // Set before the reset, which destroys the container in the middle of its own call().
        ran = true;
        owner.reset();
    });
    // owner is empty once the callback has run, so the call goes through a plain pointer. After
    // the callback returns, call() must still give back true without touching the destroyed
    // container's tables.
    R7CallbackContainer* raw = owner.get();
    EXPECT_TRUE(raw->call(h, QByteArray()));
    EXPECT_TRUE(ran);
    // Filter rules apply to the whole process, so they are put back for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
}

// Packets sent by the device itself have no callback waiting; they are turned into signals on the
// shared signaler. The device id 0x100000005 would arrive as 5 if it were cut to 32 bits.
TEST(R7Dispatch, PushesBecomeSignals) {
    VLSignaler* hub = VLSignaler::getInstance();
    std::vector<std::pair<uint64_t, int>> states;
    std::vector<std::pair<uint64_t, uint32_t>> levels;
    std::vector<R7::R7DeviceInfoList> lists;
    // Ends the connections when the test returns; the lambdas refer to local lists that are gone
    // by then, while the signaler lives on.
    QObject guard;
    QObject::connect(hub, &VLSignaler::sig_r7StateChanged, &guard, [&](uint64_t id, R7::Base::R7StateType t) {
        states.push_back({id, t});
    });
    QObject::connect(hub, &VLSignaler::sig_microphoneSoundDigital, &guard, [&](uint64_t id, uint32_t d) {
        levels.push_back({id, d});
    });
    QObject::connect(hub, &VLSignaler::sig_syncR7DeviceList, &guard, [&](uint64_t id, R7::R7DeviceInfoList& l) {
        EXPECT_EQ(id, 0x100000005ull);
        lists.push_back(l);
    });
    R7CallbackContainer c;
    R7::User::SyncR7StateReq st;
    st.set_state(R7::Base::R7_STATE_INMEETING);
    R7::R7PkgHeader h;
    h.command = 320;
    h.r7id = 0x100000005ull;
    // A push with a status other than 0 is refused without a signal, although its body is valid.
    // The same body with status 0 then goes through, so the status alone decides.
    h.status = 5;
    EXPECT_FALSE(c.call(h, bytesOf(st)));
    EXPECT_TRUE(states.empty());
    h.status = 0;
    EXPECT_TRUE(c.call(h, bytesOf(st)));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].first, 0x100000005ull);
    EXPECT_EQ(states[0].second, 3);
    // 10 01 holds only field 2, so the state is missing and the packet is refused instead of being
    // signalled with a default state.
    EXPECT_FALSE(c.call(h, unhex("10 01"))) << "no state: no signal";

    R7::User::R7DeviceInfoList list;
    list.add_speakers(1);
    list.add_speakers(2);
    list.add_mics(3);
    list.add_mics(4);
    list.set_cur_mic(7);
    list.set_cur_speaker(8);
    h.command = 344;
    // The message is handed on as a converted record. Four different list values and two different
    // current ones would reveal speakers and microphones being exchanged.
    EXPECT_TRUE(c.call(h, bytesOf(list)));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].speakers, (QVector<int>{1, 2}));
    EXPECT_EQ(lists[0].mics, (QVector<int>{3, 4}));
    EXPECT_EQ(lists[0].cur_mic, 7);
    EXPECT_EQ(lists[0].cur_speaker, 8);

    R7::User::R7SoundDigitalReq level;
    level.set_digital(42);
    h.command = 346;
    EXPECT_TRUE(c.call(h, bytesOf(level)));
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].second, 42u);
}

}  // namespace
