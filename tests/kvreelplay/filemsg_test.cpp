// The file-transfer messages: every writer's bytes as known answers, the
// dispatcher's size rules (each message one byte short, exact, one byte long,
// and with its length field off by one), and the text rules of the wire.
#include "filemsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "recordingsessions.h"

using namespace kvreelplay;

namespace {

// Splits the text at white space and reads each piece as a base-16 number, so "02 14" gives the
// two bytes 0x02 and 0x14. Empty text gives an empty vector. A piece that does not begin with a
// hex digit makes std::stoul throw, and one above FF loses its upper bits in the cast.
std::vector<BYTE> Hex(const std::string& text) {
    std::vector<BYTE> out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<BYTE>(std::stoul(byte, nullptr, 16)));
    return out;
}

// Takes the head by value and returns that copy with the text appended. The wire text ends in a
// zero byte that its length field counts, so "ab" goes with a length of 3. Passing false for the
// terminator builds a message that is one byte short.
std::vector<BYTE> Cat(std::vector<BYTE> a, const std::string& text, bool terminator = true) {
    a.insert(a.end(), text.begin(), text.end());
    if (terminator) a.push_back(0);
    return a;
}

// {00112233-4455-6677-8899-AABBCCDDEEFF}
const GUID kGuid = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

// Writes down each callback as one line.
class Recorder : public CFileControlMsgReader, public CFileDataMsgReader {
public:
    // Holds the callbacks in order of arrival. The tests check its size as well as its text, so a
    // message that reached two callbacks would fail.
    std::vector<std::string> calls;
    // Addresses as handed to OnDataBlock, kept to show whether a block was copied. They point into
    // the caller's message buffer and mean nothing once that buffer is freed or reallocated.
    std::vector<const uint8_t*> blocks;

    int OnServerStop(uint32_t v1, uint32_t v2, uint16_t s) override { return Add("stop", v1, v2, s); }
    int OnSendStartReply(uint32_t v1, uint32_t v2, uint16_t result, const char16_t* name, uint16_t s) override {
        return Add("sendrsp " + std::to_string(result) + " " + Narrow(name), v1, v2, s);
    }
    // The total is written first here, although on the wire the result comes before it: 07 00, E8
    // 03 00 00, 02 00 is recorded as "1000 7 2".
    int OnRecvStartReply(uint32_t v1, uint32_t v2, uint32_t total, uint16_t result, uint16_t count,
                         const char16_t* name, uint16_t s) override {
        return Add("recvrsp " + std::to_string(total) + " " + std::to_string(result) + " " + std::to_string(count) +
                       " " + Narrow(name),
                   v1, v2, s);
    }
    // Records id, token, index, result, which is not the wire order: there the result and the
    // index come before the id and the token.
    int OnItemOfferReply(uint32_t v1, uint32_t v2, uint32_t id, uint32_t token, uint16_t index, uint16_t result,
                         uint16_t s) override {
        return Add("offerrsp " + std::to_string(id) + " " + std::to_string(token) + " " + std::to_string(index) + " " +
                       std::to_string(result),
                   v1, v2, s);
    }
    // The id and the token appear twice, once from the arguments and once from the item, so the
    // expected line also proves that the dispatcher filled both into the FileItem.
    int OnItemRequestReply(uint32_t v1, uint32_t v2, uint32_t id, uint32_t token, const FileItem& item, uint16_t result,
                           uint16_t s) override {
        return Add("requestrsp " + std::to_string(id) + " " + std::to_string(token) + " " +
                       std::to_string(item.fileId) + " " + std::to_string(item.fileToken) + " " +
                       std::to_string(item.index) + " " + std::to_string(item.size) + " " + std::to_string(item.done) +
                       " " + std::to_string(item.compressed) + " " + std::to_string(item.mainFile) + " " +
                       Narrow(item.wszFileName) + " " + std::to_string(result),
                   v1, v2, s);
    }
    // The data callbacks carry no connection values, so they pass two zeros and Add leaves the
    // "values" part out of the line.
    int OnEndOfData(uint32_t id, uint16_t s) override { return Add("end " + std::to_string(id), 0, 0, s); }
    int OnReceivedAll(uint32_t id, uint16_t s) override { return Add("ack " + std::to_string(id), 0, 0, s); }
    int OnSeek(uint32_t id, uint32_t offset, uint16_t s) override {
        return Add("seek " + std::to_string(id) + " " + std::to_string(offset), 0, 0, s);
    }
    // Keeps the pointer apart from the line, since an address cannot be part of an expected text.
    int OnDataBlock(uint32_t id, uint32_t offset, const uint8_t* data, uint32_t length, uint16_t s) override {
        blocks.push_back(data);
        return Add("block " + std::to_string(id) + " " + std::to_string(offset) + " " + std::to_string(length), 0, 0,
                   s);
    }

private:
    // Puts quotes around the name so that an empty one still shows in the line. A null pointer
    // reads as empty, and a code unit of 0x80 or above becomes a question mark.
    static std::string Narrow(const char16_t* t) {
        std::string out;
        for (; t && *t; ++t) out += *t < 0x80 ? static_cast<char>(*t) : '?';
        return "\"" + out + "\"";
    }
    // Every callback ends here and returns 7. Dispatch returns 0 for a dropped message, so a 7
    // coming back shows both that a callback ran and that its result was passed on.
    int Add(const std::string& line, uint32_t v1, uint32_t v2, uint16_t s) {
        calls.push_back(line + (v1 || v2 ? " values " + std::to_string(v1) + "," + std::to_string(v2) : "") + " on " +
                        std::to_string(s));
        return 7;
    }
};

}  // namespace

// Each row holds a writer call as a lambda, to be run later by the loop, and the exact bytes it
// must send. Numbers go out with the low byte first: the offset 0x10000 becomes 00 00 01 00.
TEST(FileMsgWriter, EveryMessageHasItsKnownBytes) {
    RecordingSessions sessions;
    CFileMsgProcessor writer;
    // A writer needs the sessions only; both readers may be null as long as nothing has to be
    // delivered.
    ASSERT_TRUE(writer.Init(&sessions, nullptr, nullptr));
    // These values give the FILE_ITEM_OFFER row its bytes: index 2 is 02 00, size 0x12345 is 45 23
    // 01 00, and the two flags are one byte each. The 0A 00 after them is the length of
    // "doc/a.txt", nine characters and the terminator.
    FileItem item;
    item.index = 2;
    item.size = 0x12345;
    item.compressed = 1;
    item.mainFile = 1;
    const uint8_t block[3] = {0xA1, 0xB2, 0xC3};
    // The same block read into place after room for the head.
    std::vector<uint8_t> inPlace(kDataBlockHeader, 0xEE);
    // The writer must put its 14-byte head over the 0xEE filler in front of the block. The
    // expected bytes are those of the copying writer, so a filler byte left in the head would
    // show.
    inPlace.insert(inPlace.end(), block, block + 3);
    const struct {
        const char* name;
        // Run inside the loop, after the list of sent messages is cleared. Running the calls while
        // the table is built would put all messages into one list.
        std::function<HRESULT()> write;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"FILE_STOP", [&] { return writer.WriteFileStop(5); }, Hex("02 14 00 00")},
        {"DATA_SEEK", [&] { return writer.WriteDataSeek(5, 9, 0x10000); }, Hex("22 14 09 00 00 00 00 00 01 00")},
        {"DATA_ACK", [&] { return writer.WriteDataAck(5, 9); }, Hex("24 14 09 00 00 00")},
        {"FILE_SEND_START", [&] { return writer.WriteFileSendStart(5, 7, 0x01020304, kGuid, 1000, 1, u"Reports"); },
         Cat(Hex("00 14 00 00 07 00 00 00 04 03 02 01 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF "
                 "E8 03 00 00 01 00 08 00"),
             "Reports")},
        {"FILE_SEND_START without a name",
         [&] { return writer.WriteFileSendStart(5, 7, 0x01020304, kGuid, 1000, 1, nullptr); },
         Hex("00 14 00 00 07 00 00 00 04 03 02 01 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF "
             "E8 03 00 00 01 00 00 00")},
        {"FILE_RECV_START", [&] { return writer.WriteFileRecvStart(5, 7, 0x01020304, kGuid); },
         Hex("01 14 00 00 07 00 00 00 04 03 02 01 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF")},
        {"FILE_ITEM_OFFER", [&] { return writer.WriteItemOffer(5, item, u"doc/a.txt"); },
         Cat(Hex("04 14 02 00 45 23 01 00 01 01 0A 00"), "doc/a.txt")},
        {"FILE_ITEM_REQUEST", [&] { return writer.WriteItemRequest(5, 0x0102); }, Hex("05 14 02 01")},
        {"DATA_SEND_BIND", [&] { return writer.WriteDataSendBind(5, 9, 1, 0xDEADBEEF); },
         Hex("20 14 01 00 09 00 00 00 EF BE AD DE")},
        {"DATA_RECV_BIND", [&] { return writer.WriteDataRecvBind(5, 9, 0, 3); },
         Hex("21 14 00 00 09 00 00 00 03 00 00 00")},
        {"DATA_END", [&] { return writer.WriteDataEnd(5, 0x01020304); }, Hex("23 14 04 03 02 01")},
        {"DATA_BLOCK", [&] { return writer.WriteDataBlock(5, 9, 0x10000, block, 3); },
         Hex("25 14 09 00 00 00 00 00 01 00 03 00 00 00 A1 B2 C3")},
        {"DATA_BLOCK in place", [&] { return writer.WriteDataBlockInPlace(5, inPlace.data(), 9, 0x10000, 3); },
         Hex("25 14 09 00 00 00 00 00 01 00 03 00 00 00 A1 B2 C3")},
    };
    for (const auto& c : cases) {
        sessions.sent.clear();
        EXPECT_EQ(c.write(), S_OK) << c.name;
        // Stops the test here on a wrong count, because the next two checks index the first
        // message.
        ASSERT_EQ(sessions.sent.size(), 1u) << c.name;
        EXPECT_EQ(sessions.sent[0].session, 5) << c.name;
        EXPECT_EQ(sessions.sent[0].bytes, c.bytes) << c.name;
    }
    // FILE_SEND_START of a seven-character name: 44 bytes, n = 8.
    EXPECT_EQ(cases[3].bytes.size(), 44u);
}

// Follows one writer from before Init to a successful send. The order matters: the list of sent
// messages must still be empty after all the failures, and the last block then has to be its first
// entry.
TEST(FileMsgWriter, SendResultsPassThroughAndBadBlocksAreNotSent) {
    RecordingSessions sessions;
    CFileMsgProcessor writer;
    // Before Init there are no sessions to send through, and the writer answers with an error
    // code. The refused Init below leaves the object usable for a proper one.
    EXPECT_EQ(writer.WriteFileStop(1), E_UNEXPECTED);
    EXPECT_FALSE(writer.Init(nullptr, nullptr, nullptr));
    ASSERT_TRUE(writer.Init(&sessions, nullptr, nullptr));
    // Results for the next two sends, used up in this order. The writer must hand back E_PENDING
    // and E_FAIL unchanged, since a caller has to tell a send that is waiting from one that
    // failed.
    sessions.results = {E_PENDING, E_FAIL};
    EXPECT_EQ(writer.WriteDataAck(1, 2), E_PENDING);
    EXPECT_EQ(writer.WriteDataAck(1, 2), E_FAIL);
    // One byte larger than the limit, so that the oversized call below names memory that really
    // exists and is refused for its length alone.
    std::vector<uint8_t> big(kMaxBlockBytes + 1, 0x5A);
    EXPECT_EQ(writer.WriteDataBlock(1, 2, 0, nullptr, 4), E_INVALIDARG);
    // The writers refuse an empty block, while the dispatcher accepts one from the other side: see
    // the "block 9 16 0" row of the dispatch test.
    EXPECT_EQ(writer.WriteDataBlock(1, 2, 0, big.data(), 0), E_INVALIDARG);
    EXPECT_EQ(writer.WriteDataBlock(1, 2, 0, big.data(), kMaxBlockBytes + 1), E_INVALIDARG);
    // The in-place writer needs room for the head in front of the data, so this buffer is larger
    // by kDataBlockHeader. The same three refusals are tried on it.
    std::vector<uint8_t> room(kDataBlockHeader + kMaxBlockBytes + 1, 0x5A);
    EXPECT_EQ(writer.WriteDataBlockInPlace(1, nullptr, 2, 0, 4), E_INVALIDARG);
    EXPECT_EQ(writer.WriteDataBlockInPlace(1, room.data(), 2, 0, 0), E_INVALIDARG);
    EXPECT_EQ(writer.WriteDataBlockInPlace(1, room.data(), 2, 0, kMaxBlockBytes + 1), E_INVALIDARG);
    EXPECT_TRUE(sessions.sent.empty());
    // A block of exactly kMaxBlockBytes is still allowed. This also shows that the earlier
    // refusals did not leave the writer unusable.
    ASSERT_EQ(writer.WriteDataBlock(1, 2, 0, big.data(), kMaxBlockBytes), S_OK);
    ASSERT_EQ(sessions.sent.size(), 1u);
    EXPECT_EQ(sessions.sent[0].bytes.size(), kDataBlockHeader + kMaxBlockBytes);
}

TEST(FileMsgText, NamesOf512BytesOrMoreTravelAsTheEmptyText) {
    // The limit counts UTF-8 bytes with the terminator, not characters. 510 letters make 511 bytes
    // and pass, while 511 letters make 512 and go out as a lone terminator. In the three-byte
    // rows, 170 characters make 510 + 1 = 511 bytes, and 171 make 514.
    const struct {
        std::u16string name;
        size_t wireBytes;  // with the terminator
    } cases[] = {
        {u"", 1},
        {std::u16string(510, u'a'), 511},
        {std::u16string(511, u'a'), 1},
        {std::u16string(255, u'\u00E9'), 511},  // two bytes each
        {std::u16string(256, u'\u00E9'), 1},
        {std::u16string(170, u'\u4E2D'), 511},  // three bytes each
        {std::u16string(171, u'\u4E2D'), 1},
    };
    RecordingSessions sessions;
    CFileMsgProcessor writer;
    ASSERT_TRUE(writer.Init(&sessions, nullptr, nullptr));
    for (const auto& c : cases) {
        sessions.sent.clear();
        // An empty name still sends one byte, its terminator, with a length of 1. That differs
        // from a null name, which sends no text and a length of 0, as in the table of known bytes.
        ASSERT_EQ(writer.WriteFileSendStart(1, 1, 1, kGuid, 1, 1, c.name.c_str()), S_OK);
        // A reference into the list of sent messages, so its checks must come before the list is
        // cleared for the item offer.
        const auto& bytes = sessions.sent.at(0).bytes;
        ASSERT_EQ(bytes.size(), kSendStartHeader + c.wireBytes) << c.name.size();
        // The length field sits at offsets 34 and 35, the last two bytes of the 36-byte head, low
        // byte first. For 511 it holds FF 01.
        EXPECT_EQ(bytes[34] | (bytes[35] << 8), static_cast<int>(c.wireBytes));
        EXPECT_EQ(bytes.back(), 0);
        sessions.sent.clear();
        FileItem item;
        // The item offer follows the same rule for its name, behind a shorter head.
        ASSERT_EQ(writer.WriteItemOffer(1, item, c.name.c_str()), S_OK);
        EXPECT_EQ(sessions.sent.at(0).bytes.size(), kItemOfferHeader + c.wireBytes);
    }
}

TEST(FileMsgText, ReceivedNamesLongerThan259CharactersBecomeEmpty) {
    // The limit applies to characters after decoding: the two bytes C3 A9 become one. A text that
    // is too long, or has a zero inside, is dropped whole and not cut, so "ab\0cd" does not turn
    // into "ab".
    const struct {
        std::string text;
        std::u16string wide;
    } cases[] = {
        {std::string(259, 'x'), std::u16string(259, u'x')},
        {std::string(260, 'x'), u""},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {std::string("ab\0cd", 5), u""},
    };
    for (const auto& c : cases) {
        std::string wire = c.text;
        wire.push_back('\0');
        char16_t out[kMaxNameChars + 1];
        // The size passed in counts the terminator, just as the length fields on the wire do.
        ReadWireText(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), out);
        EXPECT_EQ(std::u16string(out), c.wide) << c.text.size();
    }
    // The last byte is the terminator whatever it holds.
    char16_t out[kMaxNameChars + 1];
    // With a size of 3 the "c" stands where the terminator belongs, so two characters are left.
    ReadWireText(reinterpret_cast<const uint8_t*>("abc"), 3, out);
    EXPECT_EQ(std::u16string(out), u"ab");
}

TEST(FileMsgDispatch, EachMessageIsTakenOnlyAtItsExactSize) {
    // Besides the sizes, the rows give the fields different values, so two fields read in the
    // wrong order change the line. In the FILE_ITEM_REQUEST reply, for example, 07 20 is the
    // result 0x2007 = 8199 and 00 01 00 00 is the size 256.
    const struct {
        std::vector<BYTE> msg;
        const char* call;  // null: dropped
    } cases[] = {
        {Hex("02 14 00 00"), "stop values 11,22 on 3"},
        {Hex("02 14 00 00 00 00"), nullptr},
        {Hex("02 14 00"), nullptr},
        {Cat(Hex("10 14 00 00 03 00"), "ab"), "sendrsp 0 \"ab\" values 11,22 on 3"},
        {Hex("10 14 00 00 00 00"), nullptr},                    // text length 0
        {Cat(Hex("10 14 00 00 04 00"), "ab"), nullptr},         // length one too many
        {Cat(Hex("10 14 00 00 02 00"), "ab"), nullptr},         // length one too few
        {Cat(Hex("10 14 09 10 03 00"), "ab", false), nullptr},  // short by the terminator
        {Cat(Hex("11 14 07 00 E8 03 00 00 02 00 03 00"), "ab"), "recvrsp 1000 7 2 \"ab\" values 11,22 on 3"},
        {Hex("11 14 07 00 E8 03 00 00 02 00 00 00"), nullptr},
        {Cat(Hex("11 14 07 00 E8 03 00 00 02 00 04 00"), "ab"), nullptr},
        {Hex("14 14 00 00 02 00 09 00 00 00 0A 00 00 00"), "offerrsp 9 10 2 0 values 11,22 on 3"},
        {Hex("14 14 00 00 02 00 09 00 00 00 0A 00 00"), nullptr},
        {Hex("14 14 00 00 02 00 09 00 00 00 0A 00 00 00 00"), nullptr},
        {Cat(Hex("15 14 07 20 02 00 09 00 00 00 0A 00 00 00 00 01 00 00 01 00 04 00"), "d/a"),
         "requestrsp 9 10 9 10 2 256 0 1 0 \"d/a\" 8199 values 11,22 on 3"},
        {Hex("15 14 00 00 02 00 09 00 00 00 0A 00 00 00 00 01 00 00 01 00 00 00"), nullptr},  // 22 bytes
        {Cat(Hex("15 14 00 00 02 00 09 00 00 00 0A 00 00 00 00 01 00 00 01 00 05 00"), "d/a"), nullptr},
        {Hex("22 14 09 00 00 00 00 00 01 00"), "seek 9 65536 on 3"},
        {Hex("22 14 09 00 00 00 00 00 01"), nullptr},
        {Hex("23 14 09 00 00 00"), "end 9 on 3"},
        {Hex("23 14 09 00 00 00 00"), nullptr},
        {Hex("24 14 09 00 00 00"), "ack 9 on 3"},
        {Hex("24 14 09 00 00"), nullptr},
        {Hex("25 14 09 00 00 00 10 00 00 00 00 00 00 00"), "block 9 16 0 on 3"},  // an empty block
        {Hex("25 14 09 00 00 00 10 00 00 00 02 00 00 00 AA BB"), "block 9 16 2 on 3"},
        {Hex("25 14 09 00 00 00 10 00 00 00 03 00 00 00 AA BB"), nullptr},
        {Hex("25 14 09 00 00 00 10 00 00 00 01 00 00 00 AA BB"), nullptr},
        {Hex("25 14 09 00 00 00 10 00 00 00 02 00 00 01 AA BB"), nullptr},  // length wraps 32 bits
        {Hex("00 14 00 00"), nullptr},                                      // requests are not for us
        {Hex("03 14 00 00"), nullptr},
        {Hex("26 14 00 00"), nullptr},
        {Hex("FF FF"), nullptr},
        {Hex("02"), nullptr},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        // A new processor and a new reader for every row, so a call made for one message cannot be
        // counted for the next.
        RecordingSessions sessions;
        Recorder reader;
        CFileMsgProcessor processor;
        // The same object serves as the control reader and the data reader, because Recorder
        // derives from both. The callback name in the line tells which side was reached.
        ASSERT_TRUE(processor.Init(&sessions, &reader, &reader));
        const std::string label = ::testing::PrintToString(c.msg);
        // The values 11 and 22 and the session 3 all differ, so an exchange of arguments would
        // show in the recorded line. The empty row passes a null pointer with size 0, which must
        // be dropped without being read.
        const int result = processor.Dispatch(11, 22, c.msg.empty() ? nullptr : c.msg.data(), c.msg.size(), 3);
        if (c.call) {
            EXPECT_EQ(result, 7) << label;
            ASSERT_EQ(reader.calls.size(), 1u) << label;
            EXPECT_EQ(reader.calls[0], c.call) << label;
        } else {
            EXPECT_EQ(result, 0) << label;
            // The text after the check is built only if the check fails, that is, when there is a
            // call, so front() does not run on an empty list.
            EXPECT_TRUE(reader.calls.empty()) << label << " gave " << reader.calls.front();
        }
        // Holds for dropped messages too: the dispatcher sends no answer of its own, and replying
        // is left to the readers.
        EXPECT_TRUE(sessions.sent.empty());
    }
}

TEST(FileMsgDispatch, BlocksArePassedInPlaceUpToTheLimit) {
    RecordingSessions sessions;
    Recorder reader;
    CFileMsgProcessor processor;
    ASSERT_TRUE(processor.Init(&sessions, &reader, &reader));
    std::vector<uint8_t> msg(kDataBlockHeader + kMaxBlockBytes, 0x33);
    // The data pointer already points behind the head within the same buffer, so the head is
    // written in front of the block where it lies. The return value is the length of the whole
    // message.
    ASSERT_EQ(BuildDataBlock(msg.data(), 4, 0, msg.data() + kDataBlockHeader, kMaxBlockBytes), msg.size());
    EXPECT_EQ(processor.Dispatch(0, 0, msg.data(), msg.size(), 1), 7);
    ASSERT_EQ(reader.blocks.size(), 1u);
    // The same address, not just equal bytes: the reader sees the caller's buffer, so it must use
    // or copy the block before that buffer changes.
    EXPECT_EQ(reader.blocks[0], msg.data() + kDataBlockHeader);
    // One byte more than a block may hold, with a length field that agrees.
    msg.push_back(0x33);
    // The length field begins at offset 10, after two bytes of type, four of id and four of
    // offset. Just its two low bytes are rewritten, which works as long as the limit and the limit
    // plus one have the same upper half. With the field and the real size in agreement, the block
    // limit is the one rule left to refuse the message.
    msg[10] = static_cast<uint8_t>(kMaxBlockBytes + 1);
    msg[11] = static_cast<uint8_t>((kMaxBlockBytes + 1) >> 8);
    EXPECT_EQ(processor.Dispatch(0, 0, msg.data(), msg.size(), 1), 0);
    // Still the one call from the full-sized block before.
    EXPECT_EQ(reader.calls.size(), 1u);
}

TEST(FileMsgDispatch, MissingReadersAndSessionsDropEverything) {
    RecordingSessions sessions;
    // A stop and an offer reply for the control reader, a seek and an acknowledgement for the data
    // reader. All four are well formed, so what drops them is the missing reader and not their
    // size.
    const std::vector<std::vector<BYTE>> messages = {Hex("02 14 00 00"), Hex("22 14 09 00 00 00 00 00 01 00"),
                                                     Hex("24 14 09 00 00 00"),
                                                     Hex("14 14 00 00 02 00 09 00 00 00 0A 00 00 00")};
    // Never initialised, so it has neither sessions nor readers; Dispatch must still return 0.
    CFileMsgProcessor unset;
    CFileMsgProcessor noReaders;
    ASSERT_TRUE(noReaders.Init(&sessions, nullptr, nullptr));
    for (const auto& m : messages) {
        EXPECT_EQ(unset.Dispatch(0, 0, m.data(), m.size(), 1), 0);
        EXPECT_EQ(noReaders.Dispatch(0, 0, m.data(), m.size(), 1), 0);
    }
    // The base readers take every message and do nothing.
    CFileControlMsgReader control;
    CFileDataMsgReader data;
    CFileMsgProcessor bases;
    ASSERT_TRUE(bases.Init(&sessions, &control, &data));
    // Here the 0 is the return value of the base callbacks, so a derived reader may override just
    // the messages it cares about.
    for (const auto& m : messages) EXPECT_EQ(bases.Dispatch(0, 0, m.data(), m.size(), 1), 0);
}
