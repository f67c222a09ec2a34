#!/usr/bin/env python3
"""Checks that includes and link lines point downward through the layers.

Usage: check_layering.py <source root> [<layer table>]

The table (layers.txt beside this script by default) gives each target a rank and the path
prefixes that belong to it. Every #include "..." of every file that belongs to a target, and
every target_link_libraries line of the CMakeLists.txt and .cmake files under the table's folders, must
name only its own target or one of lower rank. Every add_library there must name a target of the
table, since the link lines of a library the table does not know would go unchecked. A line
"forbid <prefix> <prefix>..." of the table keeps the files under its first prefix, whether a
target owns them or not, from including the files under the others even where the ranks allow it
(a header of a lower layer that only its own layer and those above may use), and the CMake files
there from adding those folders to an include path. A line "allow <file> <included file>
<reason>" lets that include point up: the file may be a pattern ("*" for any characters), the
reason is required, and an allow line that no include uses is itself reported, so the list holds
exactly the includes that must point up. Each violation is printed as <file>:<line>: <what> and the
exit status is 1 when there is any.
"""
import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inl')
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LINK_RE = re.compile(r'target_link_libraries\s*\(([^)]*)\)', re.S)
LIBRARY_RE = re.compile(r'^\s*add_library\s*\(\s*([A-Za-z0-9_]+)', re.M)
INCLUDE_DIRS_RE = re.compile(r'\b(?:target_)?include_directories\s*\(([^)]*)\)', re.S)
LINK_KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK_PUBLIC', 'LINK_PRIVATE'}


def read_table(path):
    entries = []  # (prefix, rank, target)
    ranks = {}
    forbidden = []  # (includer prefix, included prefix)
    allowed = []  # [includer pattern, included file, table line, times used]
    problems = []
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == 'forbid':
                forbidden.extend((words[1], p) for p in words[2:])
                continue
            if words[0] == 'allow':
                if len(words) < 4:
                    problems.append('%s:%d: an allow line needs a file, the file it includes and the reason'
                                    % (os.path.basename(path), n))
                    continue
                allowed.append([words[1], words[2], n, 0])
                continue
            rank, target, prefixes = int(words[0]), words[1], words[2:]
            ranks[target] = rank
            for p in prefixes:
                entries.append((p, rank, target))
    return entries, ranks, forbidden, allowed, problems


def allowance(rel, target_rel, allowed):
    for entry in allowed:
        if fnmatch.fnmatchcase(rel, entry[0]) and target_rel == entry[1]:
            return entry
    return None


def include_dirs(rel, text):
    """The folders (relative to the source root) that the CMake file's include_directories and
    target_include_directories lines name, with their line numbers."""
    here = os.path.dirname(rel)
    for m in INCLUDE_DIRS_RE.finditer(text):
        line_no = text.count('\n', 0, m.start()) + 1
        for word in m.group(1).split():
            for var, base in (('${CMAKE_SOURCE_DIR}', ''), ('${PROJECT_SOURCE_DIR}', ''),
                              ('${CMAKE_CURRENT_SOURCE_DIR}', here)):
                if word.startswith(var):
                    path = os.path.normpath(os.path.join(base, word[len(var):].lstrip('/')))
                    yield line_no, path.rstrip('/') + '/'


def owner(rel, entries):
    best = None
    for prefix, rank, target in entries:
        if '*' in prefix:
            hit = fnmatch.fnmatch(os.path.basename(rel), prefix)
            length = 0
        else:
            hit = rel.startswith(prefix)
            length = len(prefix)
        if hit and (best is None or length > best[0]):
            best = (length, rank, target)
    return None if best is None else (best[1], best[2])


def resolve(root, includer_rel, name):
    for base in (root, os.path.join(root, 'public'), os.path.join(root, os.path.dirname(includer_rel))):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root)
    return name if name.endswith('.pb.h') else None


def walk(root, entries, forbidden):
    tops = sorted({p.split('/', 1)[0] for p, _, _ in entries if '*' not in p} |
                  {includer.split('/', 1)[0] for includer, _ in forbidden})
    for top in tops:
        start = os.path.join(root, top)
        if os.path.isfile(start):
            yield top
            continue
        for dirpath, dirnames, filenames in os.walk(start):
            dirnames[:] = sorted(d for d in dirnames if d not in ('build', '.git'))
            for fn in sorted(filenames):
                yield os.path.relpath(os.path.join(dirpath, fn), root)


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else os.getcwd()
    table = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layers.txt')
    entries, ranks, forbidden, allowed, problems = read_table(table)
    seen = set()
    for rel in walk(root, entries, forbidden):
        if rel in seen:
            continue
        seen.add(rel)
        mine = owner(rel, entries)
        path = os.path.join(root, rel)
        if rel.endswith(SOURCE_SUFFIXES):
            with open(path, encoding='utf-8', errors='replace') as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    target_rel = resolve(root, rel, m.group(1))
                    if target_rel is None:
                        continue
                    for includer, included in forbidden:
                        if rel.startswith(includer) and target_rel.startswith(included):
                            problems.append('%s:%d: includes "%s", which the table forbids under %s'
                                            % (rel, n, m.group(1), includer))
                    if mine is None:
                        continue
                    theirs = owner(target_rel, entries)
                    if theirs and theirs[1] != mine[1] and theirs[0] >= mine[0]:
                        entry = allowance(rel, target_rel, allowed)
                        if entry:
                            entry[3] += 1
                        else:
                            problems.append('%s:%d: %s (%s) includes "%s" of %s, which is not below it'
                                            % (rel, n, mine[1], mine[0], m.group(1), theirs[1]))
        elif os.path.basename(rel) == 'CMakeLists.txt' or rel.endswith('.cmake'):
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            for line_no, folder in include_dirs(rel, text):
                for includer, included in forbidden:
                    if rel.startswith(includer) and folder.startswith(included):
                        problems.append('%s:%d: adds %s to an include path, which the table forbids under %s'
                                        % (rel, line_no, folder, includer))
            if mine is None:
                continue
            for m in LIBRARY_RE.finditer(text):
                if m.group(1) not in ranks:
                    problems.append('%s:%d: library %s is not in the layer table, so its link lines go unchecked'
                                    % (rel, text.count('\n', 0, m.start()) + 1, m.group(1)))
            for m in LINK_RE.finditer(text):
                words = m.group(1).split()
                if not words or words[0] not in ranks:
                    continue
                target = words[0]
                line_no = text.count('\n', 0, m.start()) + 1
                for dep in words[1:]:
                    if dep in LINK_KEYWORDS or dep not in ranks or dep == target:
                        continue
                    if ranks[dep] >= ranks[target]:
                        problems.append('%s:%d: %s (%d) links %s (%d), which is not below it'
                                        % (rel, line_no, target, ranks[target], dep, ranks[dep]))
    table_name = os.path.relpath(os.path.abspath(table), root)
    if table_name.startswith('..'):
        table_name = table
    for includer, included, line_no, uses in allowed:
        if uses == 0:
            problems.append('%s:%d: allows %s to include %s, but no such include points up'
                            % (table_name, line_no, includer, included))
    for p in problems:
        print(p)
    if problems:
        print('layering: %d include or link lines point the wrong way' % len(problems))
        return 1
    print('layering: %d files checked, all includes and link lines point downward' % len(seen))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
