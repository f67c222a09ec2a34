#!/usr/bin/env python3
"""Counts how many header declarations say what failure means.

Two counts:
- the default: bool- and enum-returning declarations in the stream headers (streaming/common and
  the session, decode and player folders);
- --tree: every declaration that returns something (not void), in the headers of the project's own
  folders (public, kutil, tstdlib, common, streaming, kelvonetworkingsockets, shell, tools and
  external/tjson). Left out as unable to fail: constructors, destructors, operators, `= default` and
  `= delete`, and accessors whose inline body only returns a member, a constant or a literal
  (`{ return m_n; }`); left out as no declarations: macros and local objects in inline bodies.
  A return type in capitals (FILE *, a template's T) is a type like any other.

A declaration counts as documented when the comment right above it (or behind it on its line) names
what a failure or a false result returns: false or "False:", "fails"/"failed"/"failure", "refused",
an error, null, a k_E... result or a result's name (TooBig, WouldBlock...), "otherwise", for a
predicate "Whether ..." / "true when ..." (which says when it is false), a result given for a case
("0 when", "-1 if", "empty when", "nullptr if", "none"), that it cannot fail ("never fails", "cannot
fail", "always succeeds"), or it begins "As Name" and so shares the failures written at that
declaration. A comment above a run of declarations with no blank line between them speaks for the
whole run. The folders are searched with their subfolders.

Usage: count_failure_comments.py [ROOT] [--tree] [--list] [--by-folder] [--min PERCENT]
  --tree         the whole-tree count described above
  --list         print every undocumented declaration as FILE:LINE: declaration
  --by-folder    print the share for each folder (two levels deep)
  --min PERCENT  exit 1 when the documented share is below PERCENT
"""
import os
import re
import sys

STREAM_FOLDERS = ["streaming/common", "streaming/client/session", "streaming/client/decode", "streaming/client/player"]
TREE_FOLDERS = ["public", "kutil", "tstdlib", "common", "streaming", "kelvonetworkingsockets", "shell", "tools",
                "external/tjson"]
DECL = re.compile(r"^\s*(?:(?:virtual|static|inline|constexpr|friend|explicit|\[\[nodiscard\]\])\s+)*"
                  r"(bool|E[A-Z]\w*)\s+(?:\w+::)*(\w+)\s*\(")
# Any function declaration: a return type (words, templates, pointers, references) and a name.
TREE_DECL = re.compile(r"^\s*(?:(?:virtual|static|inline|constexpr|friend|explicit|extern|\[\[nodiscard\]\])\s+)*"
                       r"((?:const\s+|unsigned\s+|signed\s+|struct\s+|enum\s+)*[A-Za-z_][\w:]*(?:<[^;(){}]*>)?"
                       r"(?:\s*const)?(?:\s*[\*&]+\s*|\s+))((?:\w+::)*~?\w+)\s*\(")
# Words the declaration pattern may take as the return type when there is none, as in
# "explicit CName(int n);" (a constructor).
SPECIFIERS = {"virtual", "static", "inline", "constexpr", "friend", "explicit", "extern"}
NOT_A_TYPE = re.compile(r"^(return|else|if|while|for|switch|case|new|delete|using|typedef|goto|throw|co_return|"
                        r"public|private|protected|sizeof|decltype|static_assert|template|operator|"
                        r"explicit|constexpr|inline|static|virtual|friend|extern)\b")
VOID = re.compile(r"^(?:const\s+)?void$")
ACCESSOR = re.compile(r"\{\s*return\s+(?:m_\w+|k_\w+|s_\w+|true|false|nullptr|-?[\d.]+f?|'.'|\"[^\"]*\")\s*;\s*\}")
# "-1 when" starts at the minus sign, where no word boundary is.
SAYS = re.compile(r"(?:\b|(?<!\w)(?=-))(false|False|fail\w*|Fail\w*|refus\w*|Refus\w*|errors?|Errors?|null|Null|nullptr|"
                  r"otherwise|Otherwise|k_E\w+|TooBig|WouldBlock|NotConnected|NoPacket|Whether|whether|"
                  r"[Tt]rue (?:when|while|if|once|only|for|unless|as long)|"
                  r"(?:0|-1|zero|empty|none|None|nothing|an empty \w+) (?:when|if|for|on|where|while|unless|once)|"
                  r"never fails|cannot fail|always succeeds)\b")
# A comment that refers to the declaration whose failures it shares ("As SendReliable; ...").
REFERS = re.compile(r"^// As [A-Z]\w*")
OPERATOR_WORDS = {"sizeof", "alignof", "alignas", "decltype", "noexcept"}
# The arguments of a local object's construction: one or more expressions, none of them a
# parameter's type and name ("src", "szExe, (size_t)cch").
LOCAL_OBJECT = re.compile(r"^(?![^)]*\b\w+[\s\*&]+\w+\s*[,)=])[^;{]*\S[^;{]*\)\s*;\s*$")
NOT_A_DECLARATION = re.compile(r"\b(return|else|if|while|for|switch)\b")


def ends_block(line):
    """Whether a line opens or closes a block or a label (the run stops there). A declaration with
    its whole body on its line ("int GetN() const { return m_n; }") is one of the run."""
    if line.endswith((":", "{")):
        return True
    if line.endswith(("}", "};")):
        return line.count("{") == 0 or line.count("{") != line.count("}")
    return False


def comment_above(lines, i, through_run):
    """The // comment block directly above line i (with through_run, above the run of declarations
    that line i ends), and a comment behind it on the same line."""
    text = []
    j = i - 1
    if through_run:
        while j >= 0 and lines[j].strip() and not lines[j].strip().startswith("//") and \
                not ends_block(lines[j].strip()):
            j -= 1
    while j >= 0 and lines[j].strip().startswith("//"):
        text.append(lines[j].strip())
        j -= 1
    if "//" in lines[i]:
        text.append(lines[i][lines[i].index("//"):])
    return " ".join(reversed(text))


def counted_tree_declaration(line):
    m = TREE_DECL.match(line)
    if not m:
        return False
    ret, name = m.group(1).strip(), m.group(2)
    if ret in SPECIFIERS:
        return False  # no return type: an explicit or constexpr constructor
    if ret.endswith(":") and not ret.endswith("::"):
        return False  # a statement behind a label in an inline body: "default: Assert(false);"
    if NOT_A_TYPE.match(ret) or VOID.match(ret) or name.startswith("~") or name.split("::")[-1] == "operator":
        return False
    if name.isupper():
        return False  # a macro
    if name in OPERATOR_WORDS:
        return False  # a continued expression or "struct alignas(8) Name", not a function
    rest = line[m.end():]
    if LOCAL_OBJECT.match(rest) and name[0].islower():
        return False  # a local object made in an inline body: "T tmp(src);"
    if rest.lstrip().startswith("*"):
        return False  # a function pointer ("unsigned long (*m_pfn)(...)" reads as "unsigned" and "long")
    if re.search(r"=\s*(default|delete)\s*;", rest) or ACCESSOR.search(rest):
        return False
    return True


def scan(root, tree):
    found = []
    for folder in TREE_FOLDERS if tree else STREAM_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(".h"):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = f.read().split("\n")
                for i, line in enumerate(lines):
                    if line.lstrip().startswith(("//", "#", "*")):
                        continue
                    if tree:
                        if not counted_tree_declaration(line):
                            continue
                    else:
                        m = DECL.match(line)
                        if not m or NOT_A_DECLARATION.search(line.split("(")[0]):
                            continue
                    # A declaration continued on the next lines keeps its comment above the first.
                    comment = comment_above(lines, i, tree)
                    documented = bool(SAYS.search(comment) or REFERS.search(comment))
                    found.append((os.path.relpath(path, root), i + 1, line.strip(), documented))
    return found


def main(argv):
    root = "."
    want_list = False
    by_folder = False
    tree = False
    minimum = None
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--list":
            want_list = True
        elif a == "--by-folder":
            by_folder = True
        elif a == "--tree":
            tree = True
        elif a == "--min":
            minimum = float(args.pop(0))
        else:
            root = a
    found = scan(root, tree)
    documented = sum(1 for f in found if f[3])
    share = 100.0 * documented / len(found) if found else 100.0
    if want_list:
        for path, line, text, ok in found:
            if not ok:
                print("%s:%d: %s" % (path, line, text))
    if by_folder:
        folders = {}
        for path, _, _, ok in found:
            key = "/".join(os.path.dirname(path).split("/")[:2])
            total, good = folders.get(key, (0, 0))
            folders[key] = (total + 1, good + (1 if ok else 0))
        for key in sorted(folders):
            total, good = folders[key]
            print("%-40s %4d of %4d (%5.1f%%)" % (key, good, total, 100.0 * good / total))
    what = "value-returning declarations" if tree else "bool/enum-returning declarations"
    print("%d of %d %s say what failure means (%.1f%%)" % (documented, len(found), what, share))
    return 1 if minimum is not None and share < minimum else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
