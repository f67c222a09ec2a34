# Sourced by the demo's steps that stream over the relay and P2P transport (transport 4,
# demohost --qrn): the networking library's test PKI (the account certificates of kelvolink and
# the host, the trusted root, the signing CA the relay configuration lists), a web certificate
# authority for the stand-in web services, the remote-client service stand-in that carries the
# transport's signals to the host, a private Xvfb, and kelvolink run in a namespace with a
# picture of its window checked for the demo host's colour bars. The caller sets build, src
# (the source tree), out (the pictures' folder) and work (a private folder), and removes what
# it made (roads_cleanup).

# The host's identity on the signals, as the service stand-in and the host name it.
roads_host_client_id=5425801065017134931
roads_host_account=72057594037927936
roads_host_account=$((roads_host_account | 0x00100000000003))
roads_host_port=27036
roads_pids=""
roads_netns=""

# Ends what the step started, last first, and removes its namespaces.
roads_cleanup() {
  local p ns
  for p in $roads_pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  for ns in $roads_netns; do ip netns del "$ns" 2>/dev/null || true; done
}

# Exits the step (status 0) with a note when it cannot run here: $1 names the step, the rest
# are programs it needs.
roads_need() {
  local what="$1" p
  shift
  if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
    echo "$what skipped: creating network namespaces needs root and iproute2"
    exit 0
  fi
  for p in "$@"; do
    [ -x "$p" ] || { echo "$what skipped: $p is missing"; exit 0; }
  done
}

# The namespaces of a road (scripts/road-netns.sh relay|nat TAG), removed by roads_cleanup; sets
# roads_ns_player, roads_ns_host, roads_ns_net and, on the NAT road, roads_ns_nata, roads_ns_natb.
roads_netns_road() {
  roads_ns_player="kl-$2-player" roads_ns_host="kl-$2-host" roads_ns_net="kl-$2-net"
  roads_ns_nata="kl-$2-nata" roads_ns_natb="kl-$2-natb"
  roads_netns="$roads_ns_player $roads_ns_host $roads_ns_net $roads_ns_nata $roads_ns_natb $roads_netns"
  "$src/scripts/road-netns.sh" "$1" "$2" > /dev/null
}

# Runs a program in the background and remembers it: roads_spawn OUTFILE NETNS PROGRAM ARGS...
# (sets roads_last_pid).
roads_spawn() {
  local outfile="$1" ns="$2"
  shift 2
  ip netns exec "$ns" "$@" > "$outfile" 2>&1 &
  roads_last_pid=$!
  roads_pids="$roads_last_pid $roads_pids"
}

# Waits up to $2 seconds for file $1 to hold text $3; false after.
roads_wait_text() {
  local i
  for i in $(seq $(($2 * 10))); do
    grep -q -- "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The road's certificates in $work (scripts/road-certs.sh, as the README's roads make them): the
# test PKI in $work/pki, a web certificate authority ($work/ca.pem) and a server certificate it
# signs for the addresses given (server.pem, server.key) for the HTTPS stand-ins, kelvolink's
# --cert and --root-key values, the relays' CA and the ICE road's relay configuration.
roads_make_certs() {
  "$src/scripts/road-certs.sh" "$work" "$@" > "$work/certs.out" 2>&1 ||
    { cat "$work/certs.out" >&2; echo "demo: the road's certificates could not be made" >&2; exit 1; }
}
# The remote-client service stand-in in namespace $1 on address $2, carrying the transport's
# signals to the host's discovery port on $3; sets roads_service_https (its HTTPS port).
roads_start_service() {
  roads_spawn "$work/service.out" "$1" /usr/bin/python3 "$src/tools/remoteclientservice/remoteclientservice.py" \
    --cert "$work/server.pem" --key "$work/server.key" --proto-dir "$build/tools/remoteclientservice/py" \
    --log "$work/service.log" --host-client-id "$roads_host_client_id" --host-kelvoid "$roads_host_account" \
    --signal-key "$(cat "$work/session.key")" --host-port "$roads_host_port" --signals-to-host --bind "$2" --host-address "$3"
  roads_wait_text "$work/service.out" 60 "remoteclientservice https" ||
    { cat "$work/service.out" >&2; echo "demo: the service stand-in did not start" >&2; exit 1; }
  roads_service_https="$(awk '/remoteclientservice https/ { print $3 }' "$work/service.out")"
}

# demohost --qrn in namespace $1, streaming from address $2 for $3 seconds, its discovery port
# taking the signals; the rest of the arguments are added. Waits until it answers discovery.
roads_start_host() {
  local ns="$1" addr="$2" seconds="$3"
  shift 3
  roads_spawn "$work/host.out" "$ns" "$build/tools/demohost/demohost" --address "$addr" --key-file "$work/session.key" \
    --discovery --discovery-port "$roads_host_port" --discovery-bind "$addr" --discovery-id "$roads_host_client_id" \
    --discovery-kelvoid "$roads_host_account" --discovery-log "$work/discovery.log" --duration "$seconds" \
    --message-log "$work/host.log" --qrn --qrn-pki "$work/pki" --qrn-leaf host5000 --qrn-appid 5000 "$@"
  roads_wait_text "$work/host.out" 60 "answering discovery" ||
    { cat "$work/host.out" >&2; echo "demo: the demo host did not start" >&2; exit 1; }
}

# kelvolink's arguments for transport 4 to the host at $1 (its discovery port), the service at
# $2:roads_service_https with the web CA; the caller adds the relay configuration's and the
# session key's.
roads_kelvolink_args() {
  roads_args=(streaming_client --transport k_EStreamTransportQRN --cert "$(cat "$work/client.cert")"
    --server "$1:$roads_host_port" --kelvoid "$roads_host_account" --web-api-host "$2:$roads_service_https"
    --web-ca-file "$work/ca.pem" --root-key "$(cat "$work/root.key")")
}

# kelvolink in namespace $1 under a private Xvfb there, with its preferences in $work/prefs and
# the arguments in roads_args; once the player presented a frame, a picture of the window goes
# to $out/$2.png and is checked for the colour bars. Waits for kelvolink's end; sets
# roads_status (its exit code) and roads_picture (1 when the picture showed the bars).
roads_run_kelvolink() {
  local ns="$1" name="$2" i win="" shown=0
  roads_picture=0
  mkdir -m 700 -p "$work/prefs" "$work/run"
  rm -f "$work/displayfd"
  exec 8<> "$work/displayfd"
  roads_spawn /dev/null "$ns" Xvfb -displayfd 8 -screen 0 1920x1080x24 -nolisten tcp -noreset
  local xvfb="$roads_last_pid"
  for i in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
  local display=":$(head -n1 "$work/displayfd" | tr -d '\n')"
  local log="$work/prefs/Tarvo Corporation/KelvoLink/streaming_client.log"
  ip netns exec "$ns" env DISPLAY="$display" XDG_DATA_HOME="$work/prefs" XDG_CONFIG_HOME="$work/prefs" \
    XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy "$build/shell/kelvolink" "${roads_args[@]}" \
    > "$work/kelvolink.out" 2>&1 &
  local kl=$!
  roads_pids="$kl $roads_pids"
  for i in $(seq 1200); do
    grep -q "Start-up screen closed" "$log" 2>/dev/null && { shown=1; break; }
    kill -0 "$kl" 2>/dev/null || break
    sleep 0.05
  done
  [ "$shown" = 1 ] || echo "the player showed no stream frame within 60 s"
  for i in $(seq 100); do
    [ "$shown" = 1 ] || break
    win="$(ip netns exec "$ns" env DISPLAY="$display" xdotool search --onlyvisible --name 'Kelvo Link|Streaming' 2>/dev/null |
      head -n1 || true)"
    [ -n "$win" ] && break
    sleep 0.1
  done
  for i in $(seq 20); do
    [ -n "$win" ] || break
    if ip netns exec "$ns" env DISPLAY="$display" import -window "$win" "$out/$name.png" 2>/dev/null &&
       convert "$out/$name.png" "$work/window.ppm" 2>/dev/null &&
       /usr/bin/python3 "$src/scripts/demo-check-picture.py" "$work/window.ppm" > "$work/picture-check.txt"; then
      roads_picture=1
      break
    fi
    sleep 0.2
  done
  if [ -s "$out/$name.png" ]; then
    echo "window picture: $out/$name.png"
    cat "$work/picture-check.txt" 2>/dev/null || true
  else
    echo "no window picture could be taken"
  fi
  roads_status=0
  wait "$kl" || roads_status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  cp "$log" "$out/$name.log" 2>/dev/null || true
  if [ "$roads_status" != 0 ] || [ "$shown" != 1 ]; then
    echo "--- the last lines of kelvolink's output and log, and of the host's output:"
    tail -n 12 "$work/kelvolink.out" "$log" "$work/host.out" 2>/dev/null || true
  fi
  grep -E "KelvoNetworkingSockets connection: |Session state Streaming|Streaming session complete" "$log" 2>/dev/null |
    sed -E 's/^.* UTC - [A-Za-z]+: //; s/^/  /' | head -n 8 || true
}

# The step's verdict: kelvolink's exit code, and a failure when no picture showed the bars.
roads_verdict() {
  echo "kelvolink exit code: $roads_status"
  if [ "$roads_picture" != 1 ]; then
    echo "demo: the window did not show the stream's colour bars" >&2
    return 1
  fi
  return "$roads_status"
}
