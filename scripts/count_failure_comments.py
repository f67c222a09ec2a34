#!/usr/bin/env python3
"""Counts how many bool- and enum-returning declarations in the stream headers say what failure means.

A declaration counts as documented when the comment right above it (or behind it on its line)
names what a failure or a false result returns: false or "False:", "fails"/"failed"/"failure",
"refused", an error, null, a k_E... result or a result's name (TooBig, WouldBlock...), "otherwise",
for a predicate "Whether ..." / "true when ..." (which says when it is false), or it begins
"As Name" and so shares the failures written at that declaration. The folders are searched with their subfolders.

Usage: count_failure_comments.py [ROOT] [--list] [--min PERCENT]
  --list         print every undocumented declaration as FILE:LINE: declaration
  --min PERCENT  exit 1 when the documented share is below PERCENT
"""
import os
import re
import sys

FOLDERS = ["streaming/common", "streaming/client/session", "streaming/client/decode", "streaming/client/player"]
DECL = re.compile(r"^\s*(?:(?:virtual|static|inline|constexpr|friend|explicit|\[\[nodiscard\]\])\s+)*"
                  r"(bool|E[A-Z]\w*)\s+(?:\w+::)*(\w+)\s*\(")
SAYS = re.compile(r"\b(false|False|fail\w*|Fail\w*|refus\w*|Refus\w*|errors?|Errors?|null|Null|nullptr|"
                  r"otherwise|Otherwise|k_E\w+|TooBig|WouldBlock|NotConnected|NoPacket|Whether|whether|[Tt]rue (?:when|while|if|once|only|for|unless|as long))\b")
# A comment that refers to the declaration whose failures it shares ("As SendReliable; ...").
REFERS = re.compile(r"^// As [A-Z]\w*")
NOT_A_DECLARATION = re.compile(r"\b(return|else|if|while|for|switch)\b")


def comment_above(lines, i):
    """The // comment block directly above line i, and a comment behind it on the same line."""
    text = []
    j = i - 1
    while j >= 0 and lines[j].strip().startswith("//"):
        text.append(lines[j].strip())
        j -= 1
    if "//" in lines[i]:
        text.append(lines[i][lines[i].index("//"):])
    return " ".join(reversed(text))


def scan(root):
    found = []
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(".h"):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = f.read().split("\n")
                for i, line in enumerate(lines):
                    m = DECL.match(line)
                    if not m or NOT_A_DECLARATION.search(line.split("(")[0]):
                        continue
                    # A declaration continued on the next lines keeps its comment above the first.
                    comment = comment_above(lines, i)
                    documented = bool(SAYS.search(comment) or REFERS.search(comment))
                    found.append((os.path.relpath(path, root), i + 1, line.strip(), documented))
    return found


def main(argv):
    root = "."
    want_list = False
    minimum = None
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--list":
            want_list = True
        elif a == "--min":
            minimum = float(args.pop(0))
        else:
            root = a
    found = scan(root)
    documented = sum(1 for f in found if f[3])
    share = 100.0 * documented / len(found) if found else 100.0
    if want_list:
        for path, line, text, ok in found:
            if not ok:
                print("%s:%d: %s" % (path, line, text))
    print("%d of %d bool/enum-returning declarations say what failure means (%.1f%%)" % (documented, len(found), share))
    return 1 if minimum is not None and share < minimum else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
