#!/usr/bin/python3
# knlecho --connect reaches a stream host's library listen socket (demohost --knl): the host
# takes the echo program's certificate and the connection becomes connected.
#
#   knl_echo_demohost.py KNLECHO DEMOHOST
import os
import subprocess
import sys
import shutil
import tempfile

# The shared helpers are imported from the source tree: no bytecode cache is left there.
sys.dont_write_bytecode = True
from knl_procs import read, stop, wait_for

WAIT_S = 60
KEY = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"


def main():
    knlecho, demohost = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="knl_echo_demohost_")
    port_file = os.path.join(work, "port")
    host_log, echo_log = os.path.join(work, "host.txt"), os.path.join(work, "echo.txt")
    procs = []
    ok = False
    try:
        with open(host_log, "w") as f:
            procs.append(subprocess.Popen([demohost, "--knl", "--port", "0", "--port-file", port_file, "--key", KEY],
                                          stdout=f, stderr=subprocess.STDOUT, cwd=work))
        if not wait_for(lambda: os.path.exists(port_file) and read(port_file).strip(), WAIT_S):
            print("host did not listen\n" + read(host_log))
            return 1
        port = read(port_file).strip()
        with open(echo_log, "w") as f:
            procs.append(subprocess.Popen([knlecho, "--connect", "127.0.0.1:" + port], stdin=subprocess.PIPE,
                                          stdout=f, stderr=subprocess.STDOUT, cwd=work))
        ok = wait_for(lambda: "event connected" in read(echo_log), WAIT_S)
        if not ok:
            print("---- echo\n%s\n---- host\n%s" % (read(echo_log), read(host_log)[-4000:]))
    finally:
        for p in reversed(procs):
            stop(p)
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
