#!/usr/bin/env bash
# shows: LAN discovery finds the demo host (klhosts list, inside network namespaces)
# LAN discovery: klhosts lists the demo host, found by broadcast. Both run inside network
# namespaces made here (a veth pair, 10.71.9.0/24 and link-local IPv6), so no discovery
# broadcast or wake-up packet reaches a real network. Needs root for the namespaces.
set -euo pipefail
build="$1"
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
  echo "discovery demo skipped: creating network namespaces needs root and iproute2"
  exit 0
fi
tag="kl-demo-$$"
work="$(mktemp -d /tmp/kl-demo-discovery-XXXXXX)"
host_pid=""
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; fi
  ip netns del "$tag-c" 2>/dev/null || true
  ip netns del "$tag-h" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$tag-c"
ip netns add "$tag-h"
for ns in c h; do
  ip netns exec "$tag-$ns" sysctl -qw net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0
  ip netns exec "$tag-$ns" ip link set lo up
done
ip link add kldc type veth peer name kldh
ip link set kldc netns "$tag-c"
ip link set kldh netns "$tag-h"
ip netns exec "$tag-c" ip addr add 10.71.9.1/24 broadcast 10.71.9.255 dev kldc
ip netns exec "$tag-h" ip addr add 10.71.9.2/24 broadcast 10.71.9.255 dev kldh
ip netns exec "$tag-c" ip link set kldc up
ip netns exec "$tag-h" ip link set kldh up

ip netns exec "$tag-h" "$build/tools/demohost/demohost" --address 10.71.9.2 --key "$(openssl rand -hex 32)" \
  --discovery --discovery-name "Demo Host" --discovery-mac 02:00:00:00:00:01 --discovery-ip 10.71.9.2 \
  --discovery-log "$work/discovery.log" > "$work/host.out" 2>&1 &
host_pid=$!
for _ in $(seq 100); do grep -q "answering discovery" "$work/host.out" 2>/dev/null && break; sleep 0.05; done
grep -q "answering discovery" "$work/host.out" || { cat "$work/host.out" >&2; echo "demo host did not start" >&2; exit 1; }

mkdir -p "$work/prefs"
ip netns exec "$tag-c" "$build/tools/klhosts/klhosts" list --seconds 4 --prefs "$work/prefs" | tee "$work/list.txt"
kill "$host_pid"; wait "$host_pid" 2>/dev/null || true; host_pid=""
requests="$(grep -c '^discovery' "$work/discovery.log" || true)"
echo "host: $requests discovery requests received"
grep -q $'^added\tDemo Host\t.*\t10.71.9.2\t' "$work/list.txt" || { echo "demo: klhosts did not list the demo host" >&2; exit 1; }
echo "result: klhosts listed Demo Host at 10.71.9.2 (the host answered $requests discovery requests)"
