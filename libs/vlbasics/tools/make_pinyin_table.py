#!/usr/bin/env python3
"""Writes the pinyin table (data/pinyin.txt) from the Unihan readings.

Input: Unihan_Readings.txt (decompressed, on standard input or --unihan).
Output: one line per character, "U+4E2D zhong1,zhong4": U+3007 and every
character of U+4E00..U+9FA5 that has a Mandarin reading, the kMandarin
reading first, then the other readings of kHanyuPinyin in their order. Tone
marks become digits 1-4 after the syllable, 5 for the neutral tone; u with
diaeresis becomes "v". Characters without a reading are left out.
"""
import argparse
import sys
import unicodedata

TONES = {"\u0304": "1", "\u0301": "2", "\u030C": "3", "\u0300": "4"}
FIRST, LAST = 0x4E00, 0x9FA5
# Unihan lists no reading for the ideographic zero; its reading is ling2.
EXTRA = {0x3007: ["ling2"]}


def syllable(text):
    """A reading with tone marks as letters and a tone digit; None if odd."""
    tone = "5"
    letters = []
    for ch in unicodedata.normalize("NFD", text.strip().lower()):
        if ch in TONES:
            tone = TONES[ch]
        elif ch == "\u0308":  # diaeresis: u -> v
            if letters and letters[-1] == "u":
                letters[-1] = "v"
        elif ch == "\u0302":  # circumflex of e-hat: plain e
            continue
        elif "a" <= ch <= "z":
            letters.append(ch)
        else:
            return None
    if not letters or len(letters) > 32:
        return None
    return "".join(letters) + tone


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--unihan", help="Unihan_Readings.txt (default: standard input)")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    src = open(args.unihan, encoding="utf-8") if args.unihan else sys.stdin
    mandarin, hanyu = {}, {}
    for line in src:
        if not line.startswith("U+"):
            continue
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 3:
            continue
        cp = int(parts[0][2:], 16)
        if not (FIRST <= cp <= LAST):
            continue
        if parts[1] == "kMandarin":
            mandarin[cp] = parts[2].split()
        elif parts[1] == "kHanyuPinyin":
            readings = []
            for entry in parts[2].split():
                readings += entry.rsplit(":", 1)[-1].split(",")
            hanyu[cp] = readings
    rows = dict(EXTRA)
    for cp in range(FIRST, LAST + 1):
        out = []
        for r in mandarin.get(cp, []) + hanyu.get(cp, []):
            s = syllable(r)
            if s and s not in out:
                out.append(s)
        if out:
            rows[cp] = out
    with open(args.out, "w", encoding="ascii", newline="\n") as f:
        f.write("# Pinyin readings of Chinese characters, read by chinesetopinyin from\n")
        f.write("# data/pinyin.txt beside the program. Made at build time from the\n")
        f.write("# Unicode Han database (Unihan_Readings: kMandarin, then kHanyuPinyin).\n")
        f.write("# Format: \"U+4E2D zhong1,zhong4\", the usual reading first; \"v\" for u-umlaut.\n")
        for cp in sorted(rows):
            f.write("U+%04X %s\n" % (cp, ",".join(rows[cp])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
