#!/usr/bin/python3
"""The files the README's relay and NAT roads are made of, as a user makes them by hand: the test
PKI's folder handling, the road's certificates (checked with openssl, apart from the scripts),
the router script and the relay configurations (read back as JSON).

Usage: test_road_files.py SOURCEDIR
Prints "N passed, N failed".
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# The shared helper is imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from scriptchecks import Checks  # noqa: E402

checks = Checks()

src = sys.argv[1]
make_pki = os.path.join(src, "tests/kelvonetworkingsockets/knl_make_pki.py")
schemas = os.path.join(src, "common/proto")


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def manifest(folder):
    with open(os.path.join(folder, "pki.txt")) as f:
        return dict(line.split(" ", 1) for line in f.read().splitlines())


work = tempfile.mkdtemp(prefix="kl-road-files-")
try:
    # ---- the PKI's folder: made when missing, refused when it holds a PKI, replaced on --force ----
    pki = os.path.join(work, "new", "pki")
    r = run(["/usr/bin/python3", make_pki, pki, schemas])
    checks.check(r.returncode == 0 and os.path.isfile(os.path.join(pki, "pki.txt")),
                 "a PKI folder that does not exist yet is made", r.stderr)
    checks.check(os.stat(pki).st_mode & 0o077 == 0 and os.stat(os.path.join(pki, "pki.txt")).st_mode & 0o077 == 0,
                 "the folder and its manifest (which holds private keys) are the owner's only")
    first = manifest(pki) if r.returncode == 0 else {}
    rows = [  # arguments, exit code, what stderr says, whether the old PKI is still there
        ([pki, schemas], 2, "not empty", True),
        (["--force", pki, schemas], 0, "", False),
    ]
    for args, code, text, kept in rows:
        r = run(["/usr/bin/python3", make_pki] + args)
        now = manifest(pki)
        checks.check(r.returncode == code and text in r.stderr and "Traceback" not in r.stderr and
                     (now.get("blob.client5000") == first.get("blob.client5000")) == kept,
                     "knl_make_pki.py %s: exit %d, the old PKI %s" % (" ".join(args[:-2]) or "(again)", code,
                                                                      "kept" if kept else "replaced"),
                     r.stdout + r.stderr)
    empty = os.path.join(work, "empty")
    os.mkdir(empty)
    r = run(["/usr/bin/python3", make_pki, empty, schemas])
    checks.check(r.returncode == 0 and os.path.isfile(os.path.join(empty, "pki.txt")), "an empty folder takes a PKI", r.stderr)
    r = run(["/usr/bin/python3", make_pki, os.path.join(work, "x"), os.path.join(work, "no-schemas")])
    checks.check(r.returncode != 0 and "Traceback" not in r.stderr and "SCHEMADIR" in r.stderr,
                 "a wrong schema folder is named, without a traceback", r.stderr)

    # ---- the road's certificates ----
    road = os.path.join(work, "road")
    addresses = ["198.51.100.10", "198.51.100.20"]
    r = run([os.path.join(src, "scripts/road-certs.sh"), road] + addresses)
    checks.check(r.returncode == 0, "road-certs.sh makes the road's certificates", r.stdout + r.stderr)
    values = manifest(os.path.join(road, "pki")) if r.returncode == 0 else {}
    files = {"client.cert": values.get("blob.client5000"), "root.key": (values.get("roottext") or "").replace("|", " "),
             "relay-ca.cert": values.get("cert.d_root")}
    for name, value in files.items():
        path = os.path.join(road, name)
        text = open(path).read().strip() if os.path.isfile(path) else None
        checks.check(value and text == value and value in r.stdout, "%s holds the PKI's value, and it is printed" % name, text)
    for address in addresses + ["127.0.0.1"]:
        v = run(["openssl", "verify", "-CAfile", os.path.join(road, "ca.pem"), "-verify_ip", address,
                 os.path.join(road, "server.pem")])
        checks.check(v.returncode == 0, "the server certificate verifies for %s against the web CA" % address, v.stdout + v.stderr)
    v = run(["openssl", "verify", "-CAfile", os.path.join(road, "ca.pem"), "-verify_ip", "198.51.100.99",
             os.path.join(road, "server.pem")])
    checks.check(v.returncode != 0, "and not for an address it was not made for")
    try:
        ice = json.load(open(os.path.join(road, "ice-config.json")))
    except (OSError, ValueError) as e:
        ice = {"error": str(e)}
    checks.check(ice.get("revision", 0) > 0 and len(ice.get("relay_public_key", "")) == 64 and ice.get("pops") and
                 ice.get("certs") == [values.get("cert.d_root")],
                 "the ICE road's relay configuration has a revision, the relays' key, a POP and the relays' CA", ice)
    refusals = [  # arguments, exit code, what stderr says
        ([road, "198.51.100.10"], 2, "already holds"),
        ([os.path.join(work, "road2"), "not-an-address"], 1, "not an IP address"),
        ([], 1, "usage"),
    ]
    for args, code, text in refusals:
        r = run([os.path.join(src, "scripts/road-certs.sh")] + args)
        checks.check(r.returncode == code and text in r.stderr, "road-certs.sh %s: exit %d" % (" ".join(args[1:]) or "(no folder)", code),
                     r.stdout + r.stderr)
    r = run([os.path.join(src, "scripts/road-certs.sh"), "--force", road, "198.51.100.10"])
    checks.check(r.returncode == 0 and manifest(os.path.join(road, "pki")).get("blob.client5000") != values.get("blob.client5000"),
                 "road-certs.sh --force makes them anew", r.stderr)
    values = manifest(os.path.join(road, "pki"))

    # ---- the routers' script and the relay configuration made from their document ----
    r = run([os.path.join(src, "scripts/road-routers.sh"), road, "198.51.100.30", "198.51.100.2", "198.51.100.3",
             "198.51.100.31", "198.51.100.32"])
    checks.check(r.returncode == 0, "road-routers.sh writes the router script", r.stderr)
    try:
        script = json.load(open(os.path.join(road, "routers.json")))
    except (OSError, ValueError) as e:
        script = {"error": str(e)}
    routers = [(pop, router) for pop, p in script.get("pops", {}).items() for router in p.get("routers", [])]
    checks.check(sorted((pop, r["ip"], r["source_delays"][0]["prefix"]) for pop, r in routers) ==
                 [("abc", "198.51.100.31", "198.51.100.2"), ("def", "198.51.100.32", "198.51.100.3")] and
                 all(r["forward_delay_ms"] > 0 and r["source_delays"][0]["delay_ms"] < r["delay_ms"] for _, r in routers) and
                 script.get("control_ip") == "198.51.100.30" and script.get("doc_out") == os.path.join(road, "relay-doc.json"),
                 "each POP's router answers its near end sooner and holds what it forwards", script)
    r = run([os.path.join(src, "scripts/road-routers.sh"), road, "198.51.100.30", "198.51.100.2"])
    checks.check(r.returncode == 1 and "usage" in r.stderr, "road-routers.sh without every address: usage, exit 1", r.stderr)
    # The stand-in's document as it writes it, without certificates.
    doc = {"revision": 7, "relay_public_key": "ab" * 32, "pops": {"abc": {"relays": [{"ipv4": "198.51.100.31",
                                                                                     "port_range": [27016, 27016]}]}}}
    with open(os.path.join(road, "relay-doc.json"), "w") as f:
        json.dump(doc, f)
    r = run([os.path.join(src, "scripts/road-relay-config.sh"), road])
    try:
        config = json.load(open(os.path.join(road, "qrn_config.json")))
    except (OSError, ValueError) as e:
        config = {"error": str(e)}
    checks.check(r.returncode == 0 and config == dict(doc, certs=[values.get("cert.d_root")]),
                 "road-relay-config.sh adds the relays' CA to the document and keeps the rest", config)
    lines = open(os.path.join(road, "qrnconfig.script")).read().split("\n") if r.returncode == 0 else []
    checks.check(lines and lines[0] == "200 " + os.path.join(road, "qrn_config.json"),
                 "the configuration stand-in's script serves it", lines[:2])
finally:
    shutil.rmtree(work, ignore_errors=True)

checks.finish()
