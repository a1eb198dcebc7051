// Reading a page of 200 polls (four options each) as the poll list action
// does: parse, read into poll objects, then the copy a UI-thread receiver
// takes out of the result. The figures are printed with the polls per second.
#include <benchmark/benchmark.h>

#include <string>

#include "rest/httpapijson.h"
#include "rest/votinghttpapiactions.h"

namespace {

// Joins the reply text by hand, with the poll count also used as page size and total. Poll i gets
// id 700 + i and a creation time i seconds after the first, so poll 1 has id 701 and time
// 1700000001000.
std::string PollListReply(int polls) {
    std::string text =
        "{\"code\":\"0\",\"message\":\"ok\",\"data\":{\"pageNo\":1,\"pageSize\":" + std::to_string(polls) +
        ",\"dataTotal\":" + std::to_string(polls) +
        ",\"pageTotal\":1,\"prevPage\":false,\"nextPage\":false,\"pageData\":[";
    for (int i = 0; i < polls; ++i) {
        // The comma goes before each item but the first, since JSON allows none after the last.
        if (i > 0) text += ",";
        text += "{\"voting_topic_id\":" + std::to_string(700 + i) + ",\"voting_topic_name\":\"Poll number " +
                std::to_string(i) +
                " about the agenda\",\"create_email\":\"alice@demo.velmora.test\",\"create_username\":\"Alice "
                "Demo\",\"create_time\":" +
                std::to_string(1700000000000LL + i * 1000LL) +
                ",\"voting_status\":1,\"option_count\":1,\"total_voting_user_num\":12,\"voting_options\":[";
        for (int o = 1; o <= 4; ++o) {
            if (o > 1) text += ",";
            text += "{\"option_num\":" + std::to_string(o) + ",\"option_content\":\"Option " + std::to_string(o) +
                    "\",\"voting_user_num\":3,\"voting_status\":1}";
        }
        text += "]}";
    }
    // Closes the pageData array, the data object and the reply itself.
    text += "]}}";
    return text;
}

void BM_PollListRead200(benchmark::State& state) {
    const std::string text = PollListReply(200);
    int read = 0;
    // The document and the response are made anew each time, so building and freeing them is part
    // of the measured cost.
    for (auto _ : state) {
        rapidjson::Document reply;
        ParseReplyJson(text, reply);
        VotingListHttpApiResponse response;
        ReadVotingListReply(reply, response);
        read = response.pageData.size();
        benchmark::DoNotOptimize(response.pageData.data());
    }
    state.counters["polls"] = read;
    // kIsRate divides the total by the measured time. The 200 must stay equal to the count given
    // to PollListReply; the polls counter shows how many were really read.
    state.counters["polls_per_s"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_PollListRead200)->Unit(benchmark::kMillisecond);

void BM_PollListReceiverCopy200(benchmark::State& state) {
    rapidjson::Document reply;
    // The text is a temporary that ends with this statement, while reply is read in a later one,
    // so reply must not point into it.
    ParseReplyJson(PollListReply(200), reply);
    VotingListHttpApiResponse response;
    ReadVotingListReply(reply, response);
    for (auto _ : state) {
        // The response is put into a QVariant and taken out again by value, as with a queued
        // result. Parsing and reading were done once before the loop and are not timed.
        const QVariant carried = QVariant::fromValue(response);
        const VotingListHttpApiResponse mine = carried.value<VotingListHttpApiResponse>();
        benchmark::DoNotOptimize(mine.pageData.data());
    }
    state.counters["polls_per_s"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PollListReceiverCopy200)->Unit(benchmark::kMillisecond);

}  // namespace
