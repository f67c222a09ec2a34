#!/usr/bin/env bash
# shows: a stream across two NATs by ICE, directly and through TURN
# kelvolink streams the demo host across two NATs by ICE (transport 4, P2P): namespaces made here
# hold kelvolink in peerA (10.0.1.2 behind natA, which masquerades as 203.0.113.1) and demohost
# --qrn in peerB (10.0.2.2 behind natB, 203.0.113.2, its discovery port forwarded), each NAT
# dropping unsolicited UDP as a home router does; coturn (203.0.113.10, STUN and TURN) and the
# remote-client service stand-in (203.0.113.20, carrying the signals) share the public segment.
# The player runs on the ICE module stand-in beside kelvolink with coturn as its STUN server, the
# host on the library's own ICE. The first run crosses both NATs by their public addresses; the
# second drops UDP between the NATs and gives the host coturn as TURN server, so the stream goes
# through coturn's relay. Each run saves a picture of the window checked for the colour bars and
# prints the route the player names and the candidate pair the host's ICE selected. Skipped
# without root or coturn.
set -euo pipefail
build="$1"
src="$(cd "$(dirname "$0")/../.." && pwd)"
out="$build/demo-output"
# shellcheck source=../demo-roads.bash
. "$src/scripts/demo-roads.bash"
roads_need "ICE across NATs demo" "$build/shell/kelvolink" "$build/tools/demohost/demohost" /usr/bin/Xvfb /usr/bin/turnserver
mkdir -p "$out"
work="$(mktemp -d /tmp/kl-demo-ice-XXXXXX)"
chmod 700 "$work"
trap 'roads_cleanup; rm -rf "$work"' EXIT
coturn=203.0.113.10:3478

# The namespaces (scripts/road-netns.sh, as the README's NAT road makes them).
roads_netns_road nat "demo-ice-$$"
pa="$roads_ns_player" na="$roads_ns_nata" p="$roads_ns_net" nb="$roads_ns_natb" pb="$roads_ns_host"

(umask 077 && openssl rand -hex 32 > "$work/session.key")
roads_make_certs 203.0.113.20
roads_spawn "$work/coturn.out" "$p" /usr/bin/turnserver -n --no-tls --no-dtls --listening-ip=203.0.113.10 \
  --relay-ip=203.0.113.10 --lt-cred-mech --user=u:p --realm=r --min-port=49152 --max-port=49200 --no-cli --simple-log
for _ in $(seq 300); do ip netns exec "$p" ss -Hlun | grep -q 203.0.113.10:3478 && break; sleep 0.1; done

# One stream: $1 the picture's name, the rest the host's extra options.
stream() {
  local name="$1" status=0
  shift
  roads_start_host "$pb" 10.0.2.2 10 --qrn-webapi 127.0.0.1:9 --qrn-ice-impl 1 --qrn-stun "$coturn" --qrn-log 5 "$@"
  local host_pid="$roads_last_pid"
  roads_start_service "$p" 203.0.113.20 203.0.113.2
  local service_pid="$roads_last_pid"
  # No relay routers on this road: the relay configuration (scripts/road-certs.sh made it) names
  # one nobody serves.
  roads_kelvolink_args 203.0.113.2 203.0.113.20
  roads_args+=(--relay "$coturn" --qrn_config "$work/ice-config.json" --key-file "$work/session.key")
  rm -rf "$work/prefs"
  roads_run_kelvolink "$pa" "$name"
  grep -m1 "ICE selected candidate" "$work/host.out" | sed 's/^/  the host: /' || echo "  the host logged no selected candidate pair"
  roads_verdict || status=$?
  for pid in "$host_pid" "$service_pid"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  return "$status"
}

status=0
echo "demo: kelvolink behind natA streams from demohost --qrn behind natB by ICE, directly"
stream ice-direct || status=$?
echo "demo: the same with UDP between the NATs dropped: through coturn's TURN relay"
ip netns exec "$na" iptables -I FORWARD -o kl-o0 -p udp -d 203.0.113.2 -j DROP
ip netns exec "$nb" iptables -I FORWARD -o kl-o0 -p udp -d 203.0.113.1 -j DROP
stream ice-turn --qrn-turn "$coturn" --qrn-turn-user u --qrn-turn-pass p || status=$?
[ "$status" != 0 ] ||
  echo "result: both streams showed in the window: by ICE directly (ice-direct.png), then through TURN (ice-turn.png)"
exit "$status"
