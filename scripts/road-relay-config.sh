#!/usr/bin/env bash
# The relay configuration of the relay road (README, "Every road by hand"), from the relay
# network document the router stand-in wrote (scripts/road-routers.sh names it) with the relays'
# signing CA of the road's certificates (scripts/road-certs.sh) in "certs":
#   scripts/road-relay-config.sh OUT
# waits up to a minute for OUT/relay-doc.json, then writes OUT/qrn_config.json (what the
# configuration stand-in serves, and kelvolink's --qrn_config when it does not fetch it) and
# OUT/qrnconfig.script, the configuration stand-in's script answering each fetch with it.
set -euo pipefail
# Fetches the configuration stand-in answers (kelvolink and the host fetch a few times each).
fetches=200
# How long the stand-in may take to write the document, in tenths of a second.
wait_tenths=600

if [ $# -ne 1 ]; then
  echo "usage: scripts/road-relay-config.sh OUT   (the folder of scripts/road-certs.sh and road-routers.sh)" >&2
  exit 1
fi
out="$(cd "$1" && pwd)"
[ -s "$out/relay-ca.cert" ] || { echo "road-relay-config: $out/relay-ca.cert is missing: run scripts/road-certs.sh $1 first" >&2; exit 1; }
for _ in $(seq "$wait_tenths"); do
  grep -q '"pops"' "$out/relay-doc.json" 2>/dev/null && break
  sleep 0.1
done
grep -q '"pops"' "$out/relay-doc.json" 2>/dev/null ||
  { echo "road-relay-config: no relay network document in $out/relay-doc.json: is the router stand-in running with $out/routers.json?" >&2; exit 1; }
/usr/bin/python3 -c 'import json, sys; doc = json.load(open(sys.argv[1])); doc["certs"] = [sys.argv[2]]; print(json.dumps(doc))' \
  "$out/relay-doc.json" "$(cat "$out/relay-ca.cert")" > "$out/qrn_config.json"
for _ in $(seq "$fetches"); do echo "200 $out/qrn_config.json"; done > "$out/qrnconfig.script"
echo "relay configuration: $out/qrn_config.json"
echo "configuration stand-in script: $out/qrnconfig.script"
