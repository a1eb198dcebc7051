// VLGlobMatcher: a wildcard pattern ("*" any run, "?" one character, "[...]"
// a set, "[^...]" its complement, "a-z" ranges inside) searched anywhere in a
// text, ignoring case. The search never backtracks: the pattern is cut at its
// stars into segments, each found at its earliest place after the previous one
// with a bit-parallel scan, so a text is read once per segment at most and the
// time stays linear in its length whatever the pattern.
//
// An unclosed "[" stands for itself. An empty pattern, or one of stars only,
// is found in every text (the empty one too).
//
// Thread: any, one at a time (search() fills a small cache).
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class VLGlobMatcher {
public:
    explicit VLGlobMatcher(const QString& pattern);

    // The form search() reads: code points, case-folded.
    static std::u32string fold(const QString& text);

    // Whether the pattern occurs in `folded` (a fold() result).
    bool search(const std::u32string& folded) const;
    bool search(const QString& text) const { return search(fold(text)); }

    // Whether every text matches (no segment to find).
    bool matchesEverything() const { return m_segments.empty(); }

private:
    using Bits = std::vector<uint64_t>;

    struct CharSet {
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        bool contains(char32_t c) const;
    };

    struct Segment {
        int length = 0;
        int words = 0;
        Bits any;  // positions that take every character
        std::unordered_map<char32_t, Bits> literals;
        std::vector<std::pair<CharSet, int>> sets;  // a set and its position
        // Masks of the characters met so far.
        mutable std::unordered_map<char32_t, Bits> masks;
        const Bits& maskOf(char32_t c) const;
    };

    // The end (one past) of the segment's earliest occurrence at or after
    // `from`, or -1.
    static long findSegment(const Segment& segment, const std::u32string& text, size_t from);

    std::vector<Segment> m_segments;
};
