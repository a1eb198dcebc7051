// A 1000-attendee meeting get reply read from the parsed reply at once,
// against the road of parsing with Qt, writing back indented, parsing again
// with RapidJSON and reading. BM_GetReplyRatio reports once/road (goal <= 0.5).
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>

#include "rest/httpapijson.h"
#include "rest/meetingdetailhttpapiaction.h"

namespace {

// Builds the reply text once per benchmark. Only attendee 0 has isHost "1". toJson without an
// argument writes indented text, so both roads start from input with the same white space.
std::string ThousandAttendeeReply() {
    QJsonArray items;
    for (int i = 0; i < 1000; ++i) {
        items.append(QJsonObject{{"userId", 100000 + i},
                                 {"email", QStringLiteral("user%1@demo.velmora.test").arg(i)},
                                 {"name", QStringLiteral("Attendee %1").arg(i)},
                                 {"isHost", i == 0 ? "1" : "0"},
                                 {"activated", 1}});
    }
    QJsonObject data{{"pageNo", 1},       {"pageSize", 1000},  {"dataTotal", 1000}, {"pageTotal", 1},
                     {"prevPage", false}, {"nextPage", false}, {"pageData", items}};
    return QJsonDocument(QJsonObject{{"code", "0"}, {"message", "ok"}, {"data", data}}).toJson().toStdString();
}

// ValidateReplyEnvelope fills reply from the text, so it has to run before ReadMeetingGetResponse.
// The attendee count is returned so that the caller can hand a result of the work to
// DoNotOptimize.
size_t ReadOnce(const std::string& text) {
    rapidjson::Document reply;
    QString envelopeMessage;
    ValidateReplyEnvelope(reply, text, envelopeMessage);
    MeetingGetHttpApiResponse response;
    std::string message;
    ReadMeetingGetResponse(reply, 1, response, message);
    return response.attendeeList.size();
}

// The timed work includes the copy into a QByteArray as well as the two parses and the write
// between them. The last step is the same reader that ReadOnce uses, so the difference lies in how
// the document is reached.
size_t ReadParseWriteParse(const std::string& text) {
    const QJsonDocument first = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    const QByteArray written = first.toJson(QJsonDocument::Indented);
    rapidjson::Document reply;
    reply.Parse(written.constData(), static_cast<size_t>(written.size()));
    MeetingGetHttpApiResponse response;
    std::string message;
    ReadMeetingGetResponse(reply, 1, response, message);
    return response.attendeeList.size();
}

void BM_GetReplyReadOnce(benchmark::State& state) {
    const std::string text = ThousandAttendeeReply();
    for (auto _ : state) benchmark::DoNotOptimize(ReadOnce(text));
}
BENCHMARK(BM_GetReplyReadOnce)->Unit(benchmark::kMillisecond);

void BM_GetReplyParseWriteParse(benchmark::State& state) {
    const std::string text = ThousandAttendeeReply();
    for (auto _ : state) benchmark::DoNotOptimize(ReadParseWriteParse(text));
}
BENCHMARK(BM_GetReplyParseWriteParse)->Unit(benchmark::kMillisecond);

// Both roads in turn on the same text; the counters give each road's mean
// and their ratio.
void BM_GetReplyRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string text = ThousandAttendeeReply();
    double once = 0;
    double road = 0;
    // The middle clock read ends the first road and starts the second, so no time falls between
    // them. Running both in each iteration spreads a slow spell of the machine over the two sums.
    for (auto _ : state) {
        const auto a = Clock::now();
        benchmark::DoNotOptimize(ReadOnce(text));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(ReadParseWriteParse(text));
        const auto c = Clock::now();
        once += std::chrono::duration<double, std::milli>(b - a).count();
        road += std::chrono::duration<double, std::milli>(c - b).count();
    }
    // Each iteration ran both roads once, so one count serves both means. It cancels out of the
    // ratio, which can use the sums: 4 ms against 10 ms per iteration gives 0.4.
    const double n = static_cast<double>(state.iterations());
    state.counters["once_ms"] = once / n;
    state.counters["road_ms"] = road / n;
    state.counters["ratio"] = road > 0 ? once / road : 0;
}
BENCHMARK(BM_GetReplyRatio)->Unit(benchmark::kMillisecond);

}  // namespace
