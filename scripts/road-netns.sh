#!/usr/bin/env bash
# The networks of the relay and NAT roads (README, "Every road by hand") on one machine, as
# network namespaces (root, iproute2, iptables):
#   scripts/road-netns.sh relay TAG   one segment, 198.51.100.0/24, without NAT: kl-TAG-player
#                                     (198.51.100.2), kl-TAG-host (.3) and kl-TAG-net holding the
#                                     stand-ins' addresses .10 (service), .20 (relay
#                                     configuration), .30 (router control), .31 and .32 (routers)
#   scripts/road-netns.sh nat TAG     two NATs: kl-TAG-player (10.0.1.2) behind kl-TAG-nata
#                                     (public 203.0.113.1), kl-TAG-host (10.0.2.2) behind
#                                     kl-TAG-natb (203.0.113.2, forwarding UDP port 27036 to the
#                                     host), and kl-TAG-net, the public segment, with .10 (STUN
#                                     and TURN) and .20 (service); each NAT drops unsolicited UDP
#                                     as a home router does (their outside interface: kl-o0)
#   scripts/road-netns.sh del TAG     removes the namespaces of TAG
# A program runs in one with `ip netns exec NAME PROGRAM...`. The namespaces stay until removed.
set -euo pipefail
# The host's discovery port, which the host's NAT forwards.
discovery_port=27036

usage() {
  echo "usage: scripts/road-netns.sh relay|nat|del TAG   (TAG: letters, digits, - and _)" >&2
  exit 1
}
[ $# -eq 2 ] || usage
kind="$1" tag="$2"
[[ "$tag" =~ ^[A-Za-z0-9_-]+$ ]] || usage
if [ "$(id -u)" != 0 ]; then
  echo "road-netns: making network namespaces needs root" >&2
  exit 1
fi
player="kl-$tag-player" host="kl-$tag-host" net="kl-$tag-net" nata="kl-$tag-nata" natb="kl-$tag-natb"

add() {
  local ns
  for ns in "$@"; do
    if ip netns list | awk '{print $1}' | grep -qx -- "$ns"; then
      echo "road-netns: $ns exists already (scripts/road-netns.sh del $tag removes it)" >&2
      exit 2
    fi
  done
  for ns in "$@"; do
    ip netns add "$ns"
    ip -n "$ns" link set lo up
  done
}

case "$kind" in
  relay)
    add "$player" "$host" "$net"
    ip -n "$net" link add kl-br type bridge
    for a in 10 20 30 31 32; do ip -n "$net" addr add "198.51.100.$a/24" dev kl-br; done
    ip -n "$net" link set kl-br up
    n=0
    for member in "$player:2" "$host:3"; do
      ns="${member%%:*}"
      ip link add "kl-p$n" netns "$net" type veth peer name kl-e0 netns "$ns"
      ip -n "$net" link set "kl-p$n" master kl-br
      ip -n "$net" link set "kl-p$n" up
      ip -n "$ns" addr add "198.51.100.${member##*:}/24" dev kl-e0
      ip -n "$ns" link set kl-e0 up
      n=$((n + 1))
    done
    echo "relay road: $player 198.51.100.2, $host 198.51.100.3, $net 198.51.100.10 .20 .30 .31 .32"
    ;;
  nat)
    add "$player" "$nata" "$net" "$natb" "$host"
    ip link add kl-a0 netns "$player" type veth peer name kl-i0 netns "$nata"
    ip link add kl-o0 netns "$nata" type veth peer name kl-pa netns "$net"
    ip link add kl-o0 netns "$natb" type veth peer name kl-pb netns "$net"
    ip link add kl-b0 netns "$host" type veth peer name kl-i0 netns "$natb"
    ip -n "$net" link add kl-br type bridge
    for l in kl-pa kl-pb; do ip -n "$net" link set "$l" master kl-br; ip -n "$net" link set "$l" up; done
    ip -n "$net" addr add 203.0.113.10/24 dev kl-br
    ip -n "$net" addr add 203.0.113.20/24 dev kl-br
    ip -n "$net" link set kl-br up
    ip -n "$player" addr add 10.0.1.2/24 dev kl-a0
    ip -n "$player" link set kl-a0 up
    ip -n "$player" route add default via 10.0.1.1
    ip -n "$host" addr add 10.0.2.2/24 dev kl-b0
    ip -n "$host" link set kl-b0 up
    ip -n "$host" route add default via 10.0.2.1
    ip -n "$nata" addr add 10.0.1.1/24 dev kl-i0
    ip -n "$nata" addr add 203.0.113.1/24 dev kl-o0
    ip -n "$natb" addr add 10.0.2.1/24 dev kl-i0
    ip -n "$natb" addr add 203.0.113.2/24 dev kl-o0
    ip netns exec "$natb" iptables -t nat -A PREROUTING -i kl-o0 -p udp --dport "$discovery_port" -j DNAT --to-destination 10.0.2.2
    for n in "$nata" "$natb"; do
      ip -n "$n" link set kl-i0 up
      ip -n "$n" link set kl-o0 up
      ip netns exec "$n" sysctl -qw net.ipv4.ip_forward=1
      ip netns exec "$n" iptables -t nat -A POSTROUTING -o kl-o0 -j MASQUERADE
      ip netns exec "$n" iptables -A INPUT -i kl-o0 -p udp -m conntrack --ctstate NEW -j DROP
    done
    echo "NAT road: $player 10.0.1.2 behind $nata 203.0.113.1, $host 10.0.2.2 behind $natb 203.0.113.2, $net 203.0.113.10 .20"
    ;;
  del)
    for ns in "$player" "$host" "$net" "$nata" "$natb"; do ip netns del "$ns" 2>/dev/null || true; done
    ;;
  *)
    usage
    ;;
esac
