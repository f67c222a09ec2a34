#!/usr/bin/env python3
"""Second, independent computation of the Unicode 8.0 case mappings for the sweep test.

Prints "cp upper lower fullupper fulllower" (hex, expansions joined by '+') for every code point
whose mapping is not itself in at least one of the four forms.
"""
import sys

DATA = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
# Simple mappings that do not round-trip and so map to themselves in the simple form.
NO_SIMPLE_UPPER = {0xB5, 0x131, 0x17F, 0x1C5, 0x1C8, 0x1CB, 0x1F2, 0x345, 0x3C2, 0x3D0, 0x3D1, 0x3D5, 0x3D6,
                   0x3F0, 0x3F1, 0x3F5, 0x1E9B, 0x1FBE}
NO_SIMPLE_LOWER = {0x130, 0x1C5, 0x1C8, 0x1CB, 0x1F2, 0x3F4, 0x1E9E, 0x2126, 0x212A, 0x212B}


def version_ok(v):
    major, minor = v.split(".")
    return (int(major), int(minor)) <= (8, 0)


age_ok = set()
for line in open(DATA + "/DerivedAge.txt"):
    body = line.split("#")[0].strip()
    if not body:
        continue
    rng, ver = [x.strip() for x in body.split(";")]
    if not version_ok(ver):
        continue
    lo, _, hi = rng.partition("..")
    for cp in range(int(lo, 16), int(hi or lo, 16) + 1):
        age_ok.add(cp)

up, low = {}, {}
for line in open(DATA + "/UnicodeData.txt"):
    f = line.split(";")
    cp = int(f[0], 16)
    if cp not in age_ok:
        continue
    if f[12] and int(f[12], 16) in age_ok:
        up[cp] = int(f[12], 16)
    if f[13] and int(f[13], 16) in age_ok:
        low[cp] = int(f[13], 16)

special_up, special_low = {}, {}
for line in open(DATA + "/SpecialCasing.txt"):
    body = line.split("#")[0].strip()
    if not body:
        continue
    f = [x.strip() for x in body.split(";")]
    if f[4:] and f[4]:
        continue
    cp = int(f[0], 16)
    if cp in age_ok:
        special_low[cp] = [int(x, 16) for x in f[1].split()]
        special_up[cp] = [int(x, 16) for x in f[3].split()]

for cp in sorted(age_ok):
    su = cp if cp in NO_SIMPLE_UPPER else up.get(cp, cp)
    sl = cp if cp in NO_SIMPLE_LOWER else low.get(cp, cp)
    fu = [su] if su != cp else special_up.get(cp, [up.get(cp, cp)])
    fl = [sl] if sl != cp else special_low.get(cp, [low.get(cp, cp)])
    if su != cp or sl != cp or fu != [cp] or fl != [cp]:
        print("%x %x %x %s %s" % (cp, su, sl, "+".join("%x" % x for x in fu), "+".join("%x" % x for x in fl)))
