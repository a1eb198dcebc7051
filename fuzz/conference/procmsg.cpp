// Feeds arbitrary bytes to ProcessMsg, once as a received frame and once as
// the text of a compressed frame, so the XML readers are reached through both
// the plain and the inflating path.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conference/confeventcallback.h"
#include "conference/confmsgprocessor.h"
#include "conference/fakesessionmanager.h"

namespace {

// Touches every text it is given, so the sanitizers see a bad pointer.
struct Reader : IConfEventCallback {
    size_t sum = 0;
    void Touch(const char* s) {
        while (s && *s) sum += static_cast<unsigned char>(*s++);
    }
    void Touch(const char16_t* s) {
        while (s && *s) sum += *s++;
    }
    void OnChatMsg(DWORD, DWORD, DWORD, const char16_t* text, LOGFONTW* font, int, DWORD, const char* name) override {
        Touch(text);
        Touch(name);
        if (font) sum += font->lfFaceName[31];
    }
    void OnSysMsg(int, const char16_t* text) override { Touch(text); }
    void OnCloseRoomNotify(int, const char16_t* text) override { Touch(text); }
    void OnKnockUserNotify(DWORD, const char16_t* name, int) override { Touch(name); }
    void OnSyncShareMediaPlayInfo(char16_t* a, char16_t* b, int) override {
        Touch(a);
        Touch(b);
    }
    void OnModifyMeetingName(const char* s) override { Touch(s); }
    void OnModifyMeetingDesc(const char* s) override { Touch(s); }
    void OnLiveUser(DWORD, DWORD, const char* s) override { Touch(s); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FakeSessionManager sessions;  // ProcessMsg never sends; Init needs a manager for its buffers
    static CConfMsgProcessor processor;
    static bool ready = [] {
        processor.Init(&sessions);
        processor.SenderRights().SetUserRight(1, CConfSenderRights::kHostRight);
        return true;
    }();
    (void)ready;
    Reader reader;
    processor.ProcessMsg(data, static_cast<DWORD>(size), &reader);

    if (size > 1) {
        std::vector<BYTE> frame(compressBound(size - 1) + 1);
        uLongf packed = frame.size() - 1;
        if (compress(frame.data() + 1, &packed, data + 1, size - 1) == Z_OK) {
            frame[0] = 1;
            processor.ProcessMsg(frame.data(), static_cast<DWORD>(packed + 1), &reader);
        }
    }
    return 0;
}
