#!/usr/bin/env python3
"""Generates the Unicode 8.0 case-mapping tables from the Unicode character database.

Usage: casemap_tables.py UNICODE_DATA_DIR OUTPUT.cpp

Characters and mapping targets newer than 8.0 (by DerivedAge.txt) are left out. A simple
mapping that does not round-trip (the other direction does not lead back) is kept out of the
simple tables and reachable only through the full tables, which also hold the unconditional
SpecialCasing.txt expansions.
"""
import os
import sys

MAX_AGE = (8, 0)


def read_ages(path):
    ages = {}
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        cps, age = [x.strip() for x in line.split(";")]
        major, minor = map(int, age.split("."))
        if "..." in cps or ".." in cps:
            a, b = cps.split("..")
            rng = range(int(a, 16), int(b, 16) + 1)
        else:
            rng = [int(cps, 16)]
        for cp in rng:
            ages[cp] = (major, minor)
    return ages


def main():
    data_dir, out_path = sys.argv[1], sys.argv[2]
    ages = read_ages(os.path.join(data_dir, "DerivedAge.txt"))

    def old(cp):
        return cp in ages and ages[cp] <= MAX_AGE

    upper, lower = {}, {}
    for line in open(os.path.join(data_dir, "UnicodeData.txt"), encoding="utf-8"):
        f = line.split(";")
        cp = int(f[0], 16)
        if not old(cp):
            continue
        if f[12] and old(int(f[12], 16)):
            upper[cp] = int(f[12], 16)
        if f[13] and old(int(f[13], 16)):
            lower[cp] = int(f[13], 16)

    simple_upper = {c: u for c, u in upper.items() if lower.get(u) == c}
    simple_lower = {c: l for c, l in lower.items() if upper.get(l) == c}

    full_upper, full_lower = {}, {}
    for line in open(os.path.join(data_dir, "SpecialCasing.txt"), encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        f = [x.strip() for x in line.split(";")]
        if len(f) > 4 and f[4]:
            continue  # conditional or language-specific
        cp = int(f[0], 16)
        if not old(cp):
            continue
        lo = [int(x, 16) for x in f[1].split()]
        up = [int(x, 16) for x in f[3].split()]
        if up != [cp] and simple_upper.get(cp) is None and len(up) > 1:
            full_upper[cp] = up
        if lo != [cp] and simple_lower.get(cp) is None and len(lo) > 1:
            full_lower[cp] = lo
    for c, u in upper.items():
        if c not in simple_upper and c not in full_upper:
            full_upper[c] = [u]
    for c, l in lower.items():
        if c not in simple_lower and c not in full_lower:
            full_lower[c] = [l]

    def ranges(mapping):
        # Runs of equal delta, and alternating runs (every other code point mapped by +-1).
        out = []
        cps = sorted(mapping)
        i = 0
        while i < len(cps):
            c = cps[i]
            d = mapping[c] - c
            # alternating run: c, c+2, c+4 ... all with delta d of +-1
            j = i
            while j + 1 < len(cps) and cps[j + 1] == cps[j] + 2 and mapping[cps[j + 1]] - cps[j + 1] == d and abs(d) == 1 \
                    and (cps[j] + 1) not in mapping:
                j += 1
            if j > i:
                out.append((c, cps[j] - c + 1, 1, d))
                i = j + 1
                continue
            j = i
            while j + 1 < len(cps) and cps[j + 1] == cps[j] + 1 and mapping[cps[j + 1]] - cps[j + 1] == d:
                j += 1
            out.append((c, cps[j] - c + 1, 0, d))
            i = j + 1
        return out

    lines = ["// Generated at build time from the Unicode character database (8.0 subset); do not edit.",
             '#include "tstdlib/casemap_tables.h"', ""]
    for name, mapping in (("Upper", simple_upper), ("Lower", simple_lower)):
        rs = ranges(mapping)
        lines.append("const CaseRange_t g_CaseRanges%s[] = {" % name)
        for first, length, alt, delta in rs:
            lines.append("    { 0x%X, %d, %d, %d }," % (first, length, alt, delta))
        lines.append("};")
        lines.append("const int g_nCaseRanges%s = %d;" % (name, len(rs)))
    for name, mapping, width in (("Upper", full_upper, 3), ("Lower", full_lower, 2)):
        lines.append("const CaseFullEntry%d_t g_CaseFull%s[] = {" % (width, name))
        for cp in sorted(mapping):
            items = mapping[cp] + [0] * (width - len(mapping[cp]))
            assert len(items) == width and cp <= 0xFFFF and all(x <= 0xFFFF for x in items)
            lines.append("    { 0x%X, { %s } }," % (cp, ", ".join("0x%X" % x for x in items)))
        lines.append("};")
        lines.append("const int g_nCaseFull%s = %d;" % (name, len(mapping)))
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
