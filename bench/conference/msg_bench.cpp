// Encoding and reading a 6602 (users entered) with 300 participants, against
// parsing the same XML with TinyXML alone.
#include <benchmark/benchmark.h>
#include <time.h>
#include <tinyxml.h>

#include <string>

#include "base/xmlhelpers.h"
#include "base/xmlparse.h"
#include "conference/confeventcallback.h"
#include "conference/confmsgprocessor.h"
#include "conference/fakesessionmanager.h"

namespace {

constexpr int kUsers = 300;

struct CountUsers : IConfEventCallback {
    size_t users = 0;
    void OnUserEnter(std::vector<RoomUserInfo>& list) override { users += list.size(); }
};

// The message as a room server builds it: every participant with its
// identity and states. 300 of them, without channels, fit one frame uncompressed.
TiXmlElement MakeUsersEntered() {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, 6602);
    for (int i = 0; i < kUsers; ++i) {
        TiXmlElement user("User");
        XmlAddValueInt(&user, "UserID", 100000 + i);
        XmlAddValueInt(&user, "Right", i == 0 ? 3 : 2);
        XmlAddValueInt(&user, "UserLevel", i % 4);
        std::string name = "user" + std::to_string(i);
        XmlAddValue(&user, "Name", name.c_str());
        XmlAddValueW(&user, "DisplayName", u"参会者");
        XmlAddValueInt(&user, "DataState", 0);
        XmlAddValueInt(&user, "VNCState", 0);
        cmd.InsertEndChild(user);
    }
    return cmd;
}

struct Fixture {
    FakeSessionManager sessions;  // nothing is sent: only the framer is used
    CConfMsgProcessor processor;
    TiXmlElement message = MakeUsersEntered();
    std::string text;
    std::vector<BYTE> frame;

    Fixture() {
        processor.Init(&sessions);
        text << message;
        char* out = nullptr;
        int length = 0;
        if (processor.Framer().Encode(message, &out, &length)) frame.assign(out, out + length);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_Encode6602(benchmark::State& state) {
    Fixture& f = Shared();
    if (f.frame.empty()) state.SkipWithError("the message does not fit a frame");
    for (auto _ : state) {
        char* out = nullptr;
        int length = 0;
        benchmark::DoNotOptimize(f.processor.Framer().Encode(f.message, &out, &length));
    }
    state.counters["text_bytes"] = static_cast<double>(f.text.size());
    state.counters["frame_bytes"] = static_cast<double>(f.frame.size());
}
BENCHMARK(BM_Encode6602)->Unit(benchmark::kMicrosecond);

// Processor time of this thread in microseconds: on a loaded machine wall
// time measures the other processes as well, and both sides of the ratio are
// measured at different moments.
double ThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double TinyXmlOnceMicros(const std::string& text, int rounds) {
    const double start = ThreadMicros();
    for (int i = 0; i < rounds; ++i) {
        TiXmlDocument doc;
        XmlParseDocument(doc, text.data(), text.size());
        benchmark::DoNotOptimize(doc.FirstChildElement());
    }
    return (ThreadMicros() - start) / rounds;
}

// Inflate, parse and read every participant into records, as ProcessMsg does.
void BM_ProcessMsg6602(benchmark::State& state) {
    Fixture& f = Shared();
    CountUsers callback;
    const double start = ThreadMicros();
    for (auto _ : state) {
        f.processor.ProcessMsg(f.frame.data(), static_cast<DWORD>(f.frame.size()), &callback);
    }
    const double spent = ThreadMicros() - start;
    if (callback.users != static_cast<size_t>(kUsers) * state.iterations()) state.SkipWithError("users lost");
    double ours = spent / static_cast<double>(state.iterations());
    double baseline = TinyXmlOnceMicros(f.text, 200);
    state.counters["tinyxml_us"] = baseline;
    state.counters["processmsg_us"] = ours;
    state.counters["ratio"] = ours / baseline;
}
BENCHMARK(BM_ProcessMsg6602)->Unit(benchmark::kMicrosecond);

// The baseline: the same text parsed into a TinyXML document, nothing read.
void BM_TinyXmlParse6602(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        TiXmlDocument doc;
        XmlParseDocument(doc, f.text.data(), f.text.size());
        benchmark::DoNotOptimize(doc.FirstChildElement());
    }
    state.counters["text_bytes"] = static_cast<double>(f.text.size());
}
BENCHMARK(BM_TinyXmlParse6602)->Unit(benchmark::kMicrosecond);

}  // namespace
