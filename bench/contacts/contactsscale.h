// The scale both contacts benchmarks run at, and how they sum up their rounds.
#pragma once

#include <algorithm>
#include <vector>

namespace contactsbench {

constexpr int kContacts = 5000;
constexpr int kStates = 500;
constexpr int kRounds = 9;

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace contactsbench
