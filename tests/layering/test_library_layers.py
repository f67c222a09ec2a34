#!/usr/bin/env python3
"""The real layer table keeps the networking library's folders in their order: each case plants
one include in a small tree laid out as the library is, and the check must report exactly that
include when it points up and nothing when it does not. The message protocol's sources may include
the connection header (the table lists that include), but no other protocol file may, and no other
header of the connection layer may be reached that way (the connection's status record among them,
which the connection layer fills for the protocol)."""
import os
import subprocess
import sys
import tempfile

checker, table = sys.argv[1], sys.argv[2]

KNL = 'kelvonetworkingsockets/'
CL = KNL + 'clientlib/'
CONNECTIONS_H = CL + 'connection/kelvonetworkingsockets_connections.h'
# The one include the table allows to point up; every tree has it, so the allow line is used.
ALLOWED = (CL + 'snp/kelvonetworkingsockets_snp_ack.cpp', CONNECTIONS_H)

# (file, the file it includes, whether the check must report it)
CASES = [
    (CL + 'core/kelvonetworkingsockets_lowlevel.h', CL + 'api/ckelvonetworkingsockets.h', True),
    (CL + 'connection/kelvonetworkingsockets_pipes.cpp', CL + 'api/ckelvonetworkingsockets.h', True),
    (CL + 'udp/kelvonetworkingsockets_udp_listen.cpp', CL + 'api/ckelvonetworkingsockets.h', True),
    (CL + 'udp/kelvonetworkingsockets_udp.cpp', CL + 'p2p/kelvonetworkingsockets_p2p.h', True),
    (CL + 'qrn/kelvodatagram_relaysession.cpp', CL + 'p2p/relay/kelvonetworkingsockets_p2p_qrn.h', True),
    (CL + 'qrn/kelvodatagram_relaynetwork.cpp', CL + 'api/ckelvonetworkingsocketsqrn.h', True),
    (CL + 'p2p/kelvonetworkingsockets_p2p.cpp', CL + 'p2p/ice/kelvonetworkingsockets_p2p_ice.h', True),
    (CL + 'p2p/ice/kelvonetworkingsockets_p2p_ice_setup.cpp', CL + 'api/kelvodatagram_client.h', True),
    (CL + 'udp/kelvonetworkingsockets_udp.cpp', CL + 'ice/kelvonetworkingsockets_stun.h', True),
    (CL + 'ice/kelvonetworkingsockets_stun.cpp', CL + 'qrn/kelvodatagram_relaypings.h', True),
    (KNL + 'kelvonetworkingsockets_thinker.cpp', CL + 'core/kelvonetworkingsockets_lowlevel.h', True),
    (KNL + 'qrn/kelvodatagram_tickets.cpp', CL + 'core/kelvonetworkingsockets_lowlevel.h', True),
    (CL + 'snp/kelvonetworkingsockets_snp.h', CONNECTIONS_H, True),
    (CL + 'snp/kelvonetworkingsockets_snp_sender.cpp', CL + 'connection/kelvonetworkingsockets_connections_status.h', True),
    (CL + 'snp/kelvonetworkingsockets_snp_recv.cpp', CL + 'connection/kelvonetworkingsockets_listensocket.h', True),
    ('streaming/common/streamtransport.cpp', CL + 'api/kelvodatagram_client.h', True),
    (CL + 'snp/kelvonetworkingsockets_snp_recv.cpp', CONNECTIONS_H, False),
    (CL + 'connection/kelvonetworkingsockets_connections.h', CL + 'snp/kelvonetworkingsockets_snp.h', False),
    (CL + 'udp/kelvonetworkingsockets_udp.cpp', CL + 'connection/kelvonetworkingsockets_connections_status.h', False),
    (CL + 'qrn/kelvodatagram_relaysession.h', CONNECTIONS_H, False),
    (CL + 'p2p/kelvonetworkingsockets_p2p.cpp', CL + 'p2p/relay/kelvonetworkingsockets_p2p_qrn.h', False),
    (CL + 'p2p/relay/kelvonetworkingsockets_p2p_qrn.h', CL + 'qrn/kelvodatagram_relaysession.h', False),
    (CL + 'p2p/ice/kelvonetworkingsockets_p2p_ice.h', CL + 'ice/kelvonetworkingsockets_ice_session.h', False),
    (CL + 'api/ckelvonetworkingsockets.h', CL + 'connection/iconnectionsocketsinterface.h', False),
    ('streaming/client/transport/streamtransport_knl.cpp', CL + 'api/kelvodatagram_client.h', False),
    ('tools/demohost/demohost_knl.cpp', CL + 'api/kelvodatagram_client.h', False),
]


def write(root, rel, text=''):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'a', encoding='utf-8') as f:
        f.write(text)


def run_case(includer, included):
    with tempfile.TemporaryDirectory() as root:
        for rel, inc in (ALLOWED, (includer, included)):
            write(root, inc)
            write(root, rel, '// planted\n#include "%s"\n' % inc)
        run = subprocess.run([sys.executable, checker, root, table], capture_output=True, text=True)
        return run.returncode, [l for l in run.stdout.splitlines() if not l.startswith('layering:')], run


failures = []
for includer, included, bReported in CASES:
    code, lines, run = run_case(includer, included)
    want = ['%s:2:' % includer] if bReported else []
    got = [l.split(' ', 1)[0] for l in lines]
    if got != want or code != (1 if bReported else 0):
        failures.append('%s includes %s: expected %s, got exit %d with\n%s' % (
            includer, included, 'a report' if bReported else 'none', code, run.stdout + run.stderr))
for f in failures:
    print(f)
if failures:
    sys.exit(1)
print('%d planted includes: the upward ones reported, the rest passed' % len(CASES))
