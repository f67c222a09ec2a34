#!/usr/bin/env bash
# The relay road's script for the router stand-in tools/qrnrouter/qrnrouter.py (README, "Every
# road by hand"): two POPs, abc near kelvolink and def near the host, one router each on UDP
# port 27016, the stand-in's control port on CONTROL.
#   scripts/road-routers.sh OUT CONTROL PLAYER HOST ABC DEF
# writes OUT/routers.json; the stand-in started with it writes the relay network document to
# OUT/relay-doc.json (scripts/road-relay-config.sh turns it into the relay configuration) and
# its log to OUT/routers.jsonl. Each router answers the pings of its near end (PLAYER for abc,
# HOST for def) 20 ms late and the others' 60 ms, so kelvolink's route starts at abc and the
# host's at def; and it holds every datagram it forwards 10 ms, as a relay on the way does. The
# stand-in forwards at once otherwise, and a relayed route would then measure as short as the
# direct path: a stream that moved to the relays would never move back to ICE, which must beat
# the relays' score by a tenth and 5 ms more.
set -euo pipefail
# Ping reply delays of a router to its near end and to every other end, and the delay of what
# it forwards, in milliseconds.
near_ms=20
far_ms=60
forward_ms=10
port=27016

if [ $# -ne 6 ]; then
  echo "usage: scripts/road-routers.sh OUT CONTROL PLAYER HOST ABC DEF" >&2
  echo "  OUT the folder of the road's files; CONTROL the stand-in's control address; PLAYER and" >&2
  echo "  HOST the addresses of kelvolink and of the host; ABC and DEF the routers' addresses" >&2
  exit 1
fi
out="$1" control="$2" player="$3" host="$4" abc="$5" def="$6"
for a in "$control" "$player" "$host" "$abc" "$def"; do
  if ! /usr/bin/python3 -c 'import ipaddress, sys; ipaddress.IPv4Address(sys.argv[1])' "$a" 2>/dev/null; then
    echo "road-routers: '$a' is not an IPv4 address" >&2
    exit 1
  fi
done
mkdir -p -m 700 "$out"
out="$(cd "$out" && pwd)"

# One router: its address, its near end, its latencies to the POPs.
router() {
  printf '{"ip":"%s","port":%d,"delay_ms":%d,"source_delays":[{"prefix":"%s","port":0,"delay_ms":%d}],"forward_delay_ms":%d,"latencies":%s}' \
    "$1" "$port" "$far_ms" "$2" "$near_ms" "$forward_ms" "$3"
}
printf '{"revision":7,"log":"%s","doc_out":"%s","control_ip":"%s","pops":{"abc":{"own_key":true,"routers":[%s]},"def":{"routers":[%s]}}}\n' \
  "$out/routers.jsonl" "$out/relay-doc.json" "$control" \
  "$(router "$abc" "$player" '{"abc":1,"def":30}')" "$(router "$def" "$host" '{"abc":30,"def":1}')" > "$out/routers.json"
echo "router script: $out/routers.json (POP abc at $abc:$port near $player, def at $def:$port near $host)"
echo "the stand-in writes the relay network document to $out/relay-doc.json"
