#!/usr/bin/python3
"""thread-survey.py [BUILD_TREE] [CTEST ARGUMENTS...]: runs the tests of the threaded labels
(scripts/tsan-labels.txt) in a built tree (default build/test-asan) under strace, which records
every clone of every process, and prints the test programs that ran in which no process (the
program's own, or any process it started) started a thread: the candidates for
scripts/tsan-unthreaded.txt, one name a line. Then it prints, as "program test" lines, the tests
of the other programs in which no process started a thread: the candidates for
scripts/tsan-unthreaded-tests.txt. A program that skipped or failed a test, and a test that did,
is not printed, since a test that did not run to its end may not have reached its threads. A test
that tried to start a thread and failed (one that checks that failure) is not seen; the guard
catches it in the first stage. Set the environment as
scripts/test.sh does first (the sanitizers' options; LeakSanitizer is turned off here, since it
cannot trace a process that strace traces)."""
import json
import os
import re
import subprocess
import sys
import tempfile

SRC = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXEC_RE = re.compile(r'^execve\("([^"]+)", \[(.*?)\], .*\)\s+=\s+0$')
# strace pads a short call's line before its result ("vfork()      = 1234").
CLONE_RE = re.compile(r"^(?:clone3?|vfork|fork)\((.*)\)\s+=\s+(\d+)$")
FILTER_RE = re.compile(r'"--gtest_filter=([^"]+)"')


def threaded_labels():
    with open(os.path.join(SRC, "scripts", "tsan-labels.txt")) as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def main():
    tree = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SRC, "build", "test-asan"))
    extra = sys.argv[2:]
    label_re = "^(%s)$" % "|".join(threaded_labels())
    listing = json.loads(subprocess.run(["ctest", "--show-only=json-v1", "-L", label_re], cwd=tree,
                                        check=True, capture_output=True, text=True).stdout)
    # By the test's name without the parameter note ctest adds after it ("  # GetParam() = ...").
    program_of = {t["name"].split()[0]: t["command"][0] for t in listing.get("tests", []) if t.get("command")}
    programs = {p for p in program_of.values() if p.startswith(tree + "/")}
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    with tempfile.TemporaryDirectory() as traces:
        run = subprocess.run(["strace", "-f", "-qq", "-s", "4096", "--seccomp-bpf",
                              "-e", "trace=clone,clone3,execve,vfork,fork", "-ff", "-o", os.path.join(traces, "t"),
                              "ctest", "-L", label_re] + extra,
                             cwd=tree, env=env, capture_output=True, text=True)
        parent, thread_of, execs, starts, test_of = {}, {}, {}, [], {}
        for name in os.listdir(traces):
            if not name.startswith("t."):
                continue
            pid = int(name[2:])
            with open(os.path.join(traces, name), errors="replace") as f:
                for line in f:
                    m = EXEC_RE.match(line)
                    if m:
                        execs.setdefault(pid, []).append(m.group(1))
                        f_m = FILTER_RE.search(m.group(2))
                        if f_m and m.group(1) in programs and "--gtest_list_tests" not in m.group(2):
                            test_of.setdefault(pid, f_m.group(1))
                        continue
                    m = CLONE_RE.match(line)
                    if m:
                        child = int(m.group(2))
                        if "CLONE_THREAD" in m.group(1):
                            thread_of[child] = pid
                            starts.append(pid)
                        else:
                            parent[child] = pid

        def process(pid):
            while pid in thread_of:
                pid = thread_of[pid]
            return pid

        threaded, threaded_tests = set(), set()
        for pid in starts:
            q = process(pid)
            while q is not None:
                found = [e for e in execs.get(q, []) if e in programs]
                if found:
                    threaded.update(found)
                    if q in test_of:
                        threaded_tests.add(test_of[q])
                    break
                q = parent.get(q)
                q = process(q) if q is not None else None
    unfinished, passed = set(), set()
    for m in re.finditer(r"\d+/\d+ Test +#\d+: (\S+) .*?\.+\s*(\*\*\*\w+|Passed|Failed|Skipped|Not Run)", run.stdout):
        if m.group(2) != "Passed" and m.group(1) in program_of:
            unfinished.add(program_of[m.group(1)])
        elif m.group(2) == "Passed":
            passed.add(m.group(1))
    ran = {e for es in execs.values() for e in es} & programs
    for program in sorted(ran - threaded - unfinished):
        print(os.path.basename(program))
    for program in sorted((unfinished & ran) - threaded):
        print("# not judged (a test failed or skipped): %s" % os.path.basename(program), file=sys.stderr)
    for test in sorted(set(test_of.values()) - threaded_tests):
        program = program_of.get(test)
        if test in passed and program in threaded:
            print("%s %s" % (os.path.basename(program), test))
    return 0


if __name__ == "__main__":
    sys.exit(main())
