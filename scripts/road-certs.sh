#!/usr/bin/env bash
# The certificates of the relay and ICE roads (README, "Every road by hand"), made in one go:
#   scripts/road-certs.sh [--force] OUT ADDRESS...
# OUT/pki/      the networking library's test PKI (tests/kelvonetworkingsockets/knl_make_pki.py):
#               kelvolink's account certificate, the host's (leaf host5000), the trusted root and
#               the CA that signs the relays' certificates; pki.txt lists them
# OUT/ca.pem    a web certificate authority for the HTTPS stand-ins (its key ca.key)
# OUT/server.pem, OUT/server.key
#               the stand-ins' server certificate, for 127.0.0.1 and each ADDRESS (subjectAltName)
# OUT/client.cert  kelvolink's --cert (pki.txt's blob.client5000: certificate and private key)
# OUT/root.key     kelvolink's --root-key (pki.txt's roottext, its "|" back to spaces)
# OUT/relay-ca.cert  the relays' signing CA (pki.txt's cert.d_root), which a relay configuration
#               lists in "certs"
# OUT/ice-config.json  the relay configuration of the ICE road (kelvolink's --qrn_config): the
#               relays' CA and a POP whose one relay nobody serves
# and prints where each is and the values the commands take. OUT is made (owner only: the keys
# are in it); one that already holds certificates is refused (exit 2) unless --force, which makes
# them all anew. Needs openssl, ssh-keygen, protoc and python3-protobuf.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"

force=""
if [ "${1:-}" = "--force" ]; then force="--force"; shift; fi
if [ $# -lt 1 ] || [ "${1:0:1}" = "-" ]; then
  echo "usage: scripts/road-certs.sh [--force] OUT ADDRESS..." >&2
  echo "  makes the networking library's test PKI, a web CA and a server certificate for" >&2
  echo "  127.0.0.1 and each ADDRESS (IPv4 or IPv6) in the folder OUT" >&2
  exit 1
fi
out="$1"
shift
san="IP:127.0.0.1"
for a in "$@"; do
  if ! /usr/bin/python3 -c 'import ipaddress, sys; ipaddress.ip_address(sys.argv[1])' "$a" 2>/dev/null; then
    echo "road-certs: '$a' is not an IP address" >&2
    exit 1
  fi
  san="$san,IP:$a"
done

if [ -e "$out/ca.pem" ] || [ -e "$out/pki/pki.txt" ]; then
  if [ -z "$force" ]; then
    echo "road-certs: $out already holds road certificates; give another folder, or --force to make them anew" >&2
    exit 2
  fi
  rm -rf "$out/pki"
  rm -f "$out"/ca.pem "$out"/ca.key "$out"/ca.srl "$out"/server.pem "$out"/server.key "$out"/server.csr "$out"/ext.cnf \
    "$out"/client.cert "$out"/root.key "$out"/relay-ca.cert "$out"/ice-config.json
fi
mkdir -p -m 700 "$out"
out="$(cd "$out" && pwd)"
log="$out/road-certs.log"
: > "$log"
fail() {
  cat "$log" >&2
  echo "road-certs: $1" >&2
  exit 1
}

/usr/bin/python3 "$src/tests/kelvonetworkingsockets/knl_make_pki.py" "$out/pki" "$src/common/proto" >> "$log" 2>&1 ||
  fail "the networking library's PKI could not be made"
pki() { awk -v k="$1" '$1 == k { print $2 }' "$out/pki/pki.txt"; }

(umask 077 && cd "$out" &&
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=KelvoLinkRoadCA -keyout ca.key -out ca.pem &&
  openssl req -newkey rsa:2048 -nodes -subj /CN=kelvolink-road -keyout server.key -out server.csr &&
  printf 'subjectAltName=%s\n' "$san" > ext.cnf &&
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -extfile ext.cnf -out server.pem) \
  >> "$log" 2>&1 || fail "the web CA or the server certificate could not be made"
rm -f "$out/server.csr" "$out/ext.cnf"

(umask 077 &&
  pki blob.client5000 > "$out/client.cert" &&
  pki roottext | tr '|' ' ' > "$out/root.key" &&
  pki cert.d_root > "$out/relay-ca.cert")
[ -s "$out/client.cert" ] && [ -s "$out/root.key" ] && [ -s "$out/relay-ca.cert" ] || fail "pki.txt lacks a value"
# A relay configuration needs a revision, the relays' key and a POP with a relay: this one's
# relay is a closed port, so on the ICE road the connection goes directly or through TURN.
printf '{"revision":1,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20","certs":["%s"],"pops":{"tst":{"relays":[{"ipv4":"127.0.0.1","port_range":[47999,47999]}]}}}\n' \
  "$(cat "$out/relay-ca.cert")" > "$out/ice-config.json"

cat <<EOF
road certificates in $out:
  the networking library's PKI   $out/pki (the host: --qrn-pki $out/pki --qrn-leaf host5000)
  web CA                         $out/ca.pem
  server certificate and key     $out/server.pem $out/server.key (for ${san//IP:/})
  kelvolink --cert               \$(cat $out/client.cert)
  kelvolink --root-key           "\$(cat $out/root.key)"
  the relays' CA (cert.d_root)   \$(cat $out/relay-ca.cert)
  the ICE road's --qrn_config    $out/ice-config.json
blob.client5000 $(cat "$out/client.cert")
roottext $(cat "$out/root.key")
cert.d_root $(cat "$out/relay-ca.cert")
EOF
