// What the paired benchmarks share, where each side of a pair is a benchmark
// of its own with repetitions: the repetitions run interleaved in random
// order, so that a change of load on this machine falls on both sides, and a
// reporter keeps each repetition's CPU time under its name and argument
// ("BM_Tiles_Holder/25"), so that the program compares a pair on the medians.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace benchpairs {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // `perArgument`: each time divided by the run's argument (the items one
    // iteration draws); a run without a positive argument is left out.
    explicit CollectingReporter(bool perArgument = false) : m_perArgument(perArgument) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                double time = run.GetAdjustedCPUTime();
                if (m_perArgument) {
                    const int n = std::atoi(run.run_name.args.c_str());
                    if (n <= 0) continue;
                    time /= n;
                }
                cpu[run.run_name.function_name + "/" + run.run_name.args].push_back(time);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& key) const {
        auto it = cpu.find(key);
        if (it == cpu.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t m = v.size() / 2;
        return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    }
    std::map<std::string, std::vector<double>> cpu;

private:
    bool m_perArgument;
};

// Initializes the library with the repetitions interleaved, ahead of the
// program's own arguments; false when an argument was not understood (the
// library has said which).
inline bool InitializeInterleaved(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace benchpairs
