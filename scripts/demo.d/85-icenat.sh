#!/usr/bin/env bash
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

pa="kl-demo-ice-a-$$" na="kl-demo-ice-na-$$" p="kl-demo-ice-p-$$" nb="kl-demo-ice-nb-$$" pb="kl-demo-ice-b-$$"
roads_netns_add "$pa" "$na" "$p" "$nb" "$pb"
ip link add kl-a0 netns "$pa" type veth peer name kl-i0 netns "$na"
ip link add kl-o0 netns "$na" type veth peer name kl-pa netns "$p"
ip link add kl-o0 netns "$nb" type veth peer name kl-pb netns "$p"
ip link add kl-b0 netns "$pb" type veth peer name kl-i0 netns "$nb"
ip -n "$p" link add kl-br type bridge
for l in kl-pa kl-pb; do ip -n "$p" link set "$l" master kl-br; ip -n "$p" link set "$l" up; done
ip -n "$p" addr add 203.0.113.10/24 dev kl-br
ip -n "$p" addr add 203.0.113.20/24 dev kl-br
ip -n "$p" link set kl-br up
ip -n "$pa" addr add 10.0.1.2/24 dev kl-a0 && ip -n "$pa" link set kl-a0 up && ip -n "$pa" route add default via 10.0.1.1
ip -n "$pb" addr add 10.0.2.2/24 dev kl-b0 && ip -n "$pb" link set kl-b0 up && ip -n "$pb" route add default via 10.0.2.1
ip -n "$na" addr add 10.0.1.1/24 dev kl-i0 && ip -n "$na" addr add 203.0.113.1/24 dev kl-o0
ip -n "$nb" addr add 10.0.2.1/24 dev kl-i0 && ip -n "$nb" addr add 203.0.113.2/24 dev kl-o0
ip netns exec "$nb" iptables -t nat -A PREROUTING -i kl-o0 -p udp --dport "$roads_host_port" -j DNAT --to-destination 10.0.2.2
for n in "$na" "$nb"; do
  ip -n "$n" link set kl-i0 up && ip -n "$n" link set kl-o0 up
  ip netns exec "$n" sysctl -qw net.ipv4.ip_forward=1
  ip netns exec "$n" iptables -t nat -A POSTROUTING -o kl-o0 -j MASQUERADE
  ip netns exec "$n" iptables -A INPUT -i kl-o0 -p udp -m conntrack --ctstate NEW -j DROP
done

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
exit "$status"
