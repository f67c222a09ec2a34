#!/usr/bin/env bash
# shows: a stream through the relay routers
# kelvolink streams the demo host through the relay routers (transport 4 over relays): three
# network namespaces made here joined by a bridge in P (198.51.100.0/24, no NAT) hold kelvolink in
# A (.2), demohost --qrn in B (.3, without ICE, so the connection is relayed), and in P the relay
# router stand-in (tools/qrnrouter: POP abc on .31 near A, POP def on .32 near B, its control port
# on .30), the relay configuration stand-in (tools/qrnconfig on .20, serving the document the
# router stand-in wrote, with the test PKI's signing CA) and the remote-client service stand-in
# (.10) that carries the transport's signals to the host. Both ends fetch the configuration from
# its own host with its own CA file. A picture of the window is checked for the colour bars, and
# the route the player names ("Connected QRN->abc->def ...") is printed. Skipped without root.
set -euo pipefail
build="$1"
src="$(cd "$(dirname "$0")/../.." && pwd)"
out="$build/demo-output"
# shellcheck source=../demo-roads.bash
. "$src/scripts/demo-roads.bash"
roads_need "relay road demo" "$build/shell/kelvolink" "$build/tools/demohost/demohost" /usr/bin/Xvfb
mkdir -p "$out"
work="$(mktemp -d /tmp/kl-demo-relay-XXXXXX)"
chmod 700 "$work"
trap 'roads_cleanup; rm -rf "$work"' EXIT

# The namespaces (scripts/road-netns.sh, as the README's relay road makes them).
roads_netns_road relay "demo-relay-$$"
a="$roads_ns_player" b="$roads_ns_host" p="$roads_ns_net"

(umask 077 && openssl rand -hex 32 > "$work/session.key")
roads_make_certs 198.51.100.10 198.51.100.20

# The routers (scripts/road-routers.sh, as the README's relay road makes them): abc answers A's
# pings sooner, def B's, so A's route starts at abc and B's at def.
"$src/scripts/road-routers.sh" "$work" 198.51.100.30 198.51.100.2 198.51.100.3 198.51.100.31 198.51.100.32 > /dev/null
roads_spawn "$work/routers.out" "$p" /usr/bin/python3 "$src/tools/qrnrouter/qrnrouter.py" "$src/common/proto" "$work/routers.json"
roads_wait_text "$work/routers.out" 60 "qrnrouter control" ||
  { cat "$work/routers.out" >&2; echo "demo: the router stand-in did not start" >&2; exit 1; }

# The relay configuration as the service delivers it: the router stand-in's document with the
# signing CA of the relays' certificates.
"$src/scripts/road-relay-config.sh" "$work" > /dev/null || { echo "demo: the router stand-in wrote no relay configuration" >&2; exit 1; }
roads_spawn "$work/qrnconfig.out" "$p" /usr/bin/python3 "$src/tools/qrnconfig/qrnconfig.py" "$work/server.pem" "$work/server.key" \
  "$work/qrnconfig.script" "$work/qrnconfig.log" 198.51.100.20
for _ in $(seq 600); do grep -q '^[0-9]' "$work/qrnconfig.out" 2>/dev/null && break; sleep 0.1; done
config_host="198.51.100.20:$(head -n1 "$work/qrnconfig.out")"

roads_start_host "$b" 198.51.100.3 12 --qrn-webapi "$config_host" --qrn-webapi-ca "$work/ca.pem"
roads_start_service "$p" 198.51.100.10 198.51.100.3
roads_kelvolink_args 198.51.100.3 198.51.100.10
roads_args+=(--qrn-config-host "$config_host" --qrn-config-ca-file "$work/ca.pem" --key-file "$work/session.key")
echo "demo: kelvolink in 198.51.100.2 streams from demohost --qrn in 198.51.100.3 through the relay routers"
roads_run_kelvolink "$a" relay-road
echo "relay configuration requests served: $(grep -c '^REQUEST GET /IKelvoApps/GetQRNConfig' "$work/qrnconfig.log" 2>/dev/null || echo 0)"
relayed="$(grep -c '"client_data"' "$work/routers.jsonl" 2>/dev/null || true)"
echo "relayed data packets logged by the router stand-in: ${relayed:-0}"
roads_verdict || exit $?
[ "${relayed:-0}" -gt 0 ] || { echo "demo: no data packet went through the relay routers" >&2; exit 1; }
echo "result: the stream went through the relay routers (${relayed} data packets) and the window showed it (relay-road.png)"
