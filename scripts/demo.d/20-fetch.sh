#!/usr/bin/env bash
# shows: an HTTPS fetch from a local server, its body kept in the preferences folder
# Web requests: fetch a page over HTTPS from a local server (throwaway certificate, 127.0.0.1)
# and keep its body as a file in the preferences folder.
set -euo pipefail
build="$1"
work="$(mktemp -d /tmp/kl-demofetch-XXXXXX)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext "subjectAltName=IP:127.0.0.1" -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
mkdir "$work/site"
echo "Hello from the Kelvo Link demo server, $(date -u +%Y-%m-%dT%H:%M:%SZ)" > "$work/site/hello.txt"

/usr/bin/python3 - "$work" > "$work/port" <<'PY' &
import functools, http.server, ssl, sys
work = sys.argv[1]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(work + "/cert.pem", work + "/key.pem")
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
handler = functools.partial(Quiet, directory=work + "/site")
httpd = http.server.HTTPServer(("127.0.0.1", 0), handler)
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(cat "$work/port")"

"$build/tools/demofetch/demofetch" "https://127.0.0.1:$port/hello.txt" demofetch_hello.txt --ca "$work/cert.pem"
