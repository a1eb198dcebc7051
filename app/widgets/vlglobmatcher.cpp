/*
 * Compiles the pattern once into segments of bit masks, then runs texts through them. The
 * constructor records for each position of a segment which characters it takes; search() walks the
 * segments in order and lets findSegment() scan with one mask per character from maskOf(). Both
 * sides have to be folded: literals are folded in the constructor, texts by fold(), and sets try
 * both cases when asked.
 */
#include "widgets/vlglobmatcher.h"

#include <QChar>
#include <QVector>

namespace {

// Masks memoised per segment; past this many distinct characters the memo
// starts again, so a long run of odd texts cannot grow it without bound.
constexpr size_t kMaxMemoisedMasks = 4096;

// Maps one code point to one, so folding never changes the number of characters that "?" counts.
char32_t foldChar(char32_t c) { return static_cast<char32_t>(QChar::toCaseFolded(static_cast<uint>(c))); }

}  // namespace

bool VLGlobMatcher::CharSet::contains(char32_t c) const {
    // The text side is folded; a set may be written in either case.
    const char32_t variants[3] = {c, static_cast<char32_t>(QChar::toLower(static_cast<uint>(c))),
                                  static_cast<char32_t>(QChar::toUpper(static_cast<uint>(c)))};
    bool in = false;
    for (const auto& range : ranges) {
        for (char32_t v : variants) {
            if (v >= range.first && v <= range.second) {
                in = true;
                break;
            }
        }
        if (in) break;
    }
    // For [^A] and the folded text character a, the upper-case variant A is in the range, so the
    // negated set refuses it.
    return in != negated;
}

// Bit w of the mask is set when position w of the segment accepts c. The reference holds only
// until the next call, which may clear the memo.
const VLGlobMatcher::Bits& VLGlobMatcher::Segment::maskOf(char32_t c) const {
    auto it = masks.find(c);
    if (it != masks.end()) return it->second;
    if (masks.size() >= kMaxMemoisedMasks) masks.clear();
    Bits mask = any;
    auto lit = literals.find(c);
    if (lit != literals.end()) {
        for (int w = 0; w < words; ++w) mask[w] |= lit->second[w];
    }
    for (const auto& set : sets) {
        if (set.first.contains(c)) mask[set.second / 64] |= uint64_t(1) << (set.second % 64);
    }
    return masks.emplace(c, std::move(mask)).first->second;
}

VLGlobMatcher::VLGlobMatcher(const QString& pattern) {
    const QVector<uint> p = pattern.toUcs4();
    const int n = p.size();

    // One element of the segment being built: a literal, a set, or any.
    enum class Kind { Any, Literal, Set };
    struct Element {
        Kind kind;
        char32_t c;
        CharSet set;
    };
    std::vector<Element> current;

    auto flush = [&] {
        if (current.empty()) return;
        Segment s;
        s.length = static_cast<int>(current.size());
        // Rounded up: 64 elements fit one word, 65 need two.
        s.words = (s.length + 63) / 64;
        s.any.assign(s.words, 0);
        for (int pos = 0; pos < s.length; ++pos) {
            const uint64_t bit = uint64_t(1) << (pos % 64);
            Element& e = current[pos];
            switch (e.kind) {
                case Kind::Any:
                    s.any[pos / 64] |= bit;
                    break;
                case Kind::Literal: {
                    Bits& b = s.literals[e.c];
                    if (b.empty()) b.assign(s.words, 0);
                    b[pos / 64] |= bit;
                    break;
                }
                case Kind::Set:
                    s.sets.emplace_back(std::move(e.set), pos);
                    break;
            }
        }
        m_segments.push_back(std::move(s));
        current.clear();
    };

    for (int i = 0; i < n;) {
        const char32_t c = p[i];
        if (c == U'*') {
            // Leading, trailing and doubled stars find current empty, so they add no segment.
            flush();
            ++i;
            continue;
        }
        if (c == U'?') {
            current.push_back({Kind::Any, 0, {}});
            ++i;
            continue;
        }
        if (c == U'[') {
            CharSet set;
            int j = i + 1;
            if (j < n && p[j] == U'^') {
                set.negated = true;
                ++j;
            }
            // A "]" right after the opening is a member.
            if (j < n && p[j] == U']') {
                set.ranges.emplace_back(U']', U']');
                ++j;
            }
            while (j < n && p[j] != U']') {
                // A "-" just before the closing bracket makes no range: [a-] holds a and the
                // hyphen.
                if (j + 2 < n && p[j + 1] == U'-' && p[j + 2] != U']') {
                    set.ranges.emplace_back(p[j], p[j + 2]);  // a reversed range holds nothing
                    j += 3;
                } else {
                    set.ranges.emplace_back(p[j], p[j]);
                    ++j;
                }
            }
            if (j < n) {
                current.push_back({Kind::Set, 0, std::move(set)});
                i = j + 1;
                continue;
            }
            // Unclosed: the "[" is an ordinary character.
        }
        // After an unclosed bracket only the "[" itself is consumed here; what follows is parsed
        // anew, so [a* still has its star.
        current.push_back({Kind::Literal, foldChar(c), {}});
        ++i;
    }
    flush();
}

std::u32string VLGlobMatcher::fold(const QString& text) {
    const QVector<uint> units = text.toUcs4();
    std::u32string out;
    out.reserve(static_cast<size_t>(units.size()));
    for (uint u : units) out.push_back(foldChar(u));
    return out;
}

// Bit i of the state says that the text read so far ends with the first i + 1 elements. For ab in
// xab the state goes 00, 01, then 11 masked to 10; that is the last bit, so the end returned is 3.
long VLGlobMatcher::findSegment(const Segment& segment, const std::u32string& text, size_t from) {
    const size_t k = static_cast<size_t>(segment.length);
    if (from > text.size() || text.size() - from < k) return -1;
    const uint64_t last = uint64_t(1) << ((k - 1) % 64);
    if (segment.words == 1) {
        uint64_t state = 0;
        for (size_t i = from; i < text.size(); ++i) {
            state = ((state << 1) | 1) & segment.maskOf(text[i])[0];
            if (state & last) return static_cast<long>(i + 1);
        }
        return -1;
    }
    Bits state(segment.words, 0);
    for (size_t i = from; i < text.size(); ++i) {
        // The starting carry of 1 lets a match begin at every character; the top bit of each word
        // moves into the next, so a partial match can cross the 64-element border.
        uint64_t carry = 1;
        for (uint64_t& w : state) {
            const uint64_t out = w >> 63;
            w = (w << 1) | carry;
            carry = out;
        }
        const Bits& mask = segment.maskOf(text[i]);
        for (int w = 0; w < segment.words; ++w) state[w] &= mask[w];
        if (state.back() & last) return static_cast<long>(i + 1);
    }
    return -1;
}

bool VLGlobMatcher::search(const std::u32string& folded) const {
    // The earliest place of each segment leaves the most room for the next,
    // so no other choice needs trying.
    size_t from = 0;
    for (const Segment& segment : m_segments) {
        const long end = findSegment(segment, folded, from);
        if (end < 0) return false;
        // Going on from the end keeps segments from overlapping: ab*bc is not found in abc, since
        // bc would have to start at 2 with one character left.
        from = static_cast<size_t>(end);
    }
    return true;
}
