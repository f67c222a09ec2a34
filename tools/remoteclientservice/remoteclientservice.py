#!/usr/bin/python3
# Stand-in for the remote-client web service, on ephemeral ports of 127.0.0.1 (or --bind ADDR)
# with a test CA's certificate:
#   - an HTTPS directory answering /IKelvoDirectory/GetCMListForConnect/v1/ with a scripted body;
#   - a websocket server over TLS at /farcast/ speaking the service messages through classes that
#     protoc made for python (so it shares no codec with the client);
#   - a UDP socket towards the demo host's discovery port: remote packets from clients go there as
#     datagrams, its answers come back to clients as reply_packet, its offline frame (or silence)
#     becomes an offline notification;
#   - transport signals (type 12 remote packets): answered here, each qrn entry echoed with
#     "answer:" in front; with --signals-to-host forwarded to the demo host instead, its type 12
#     answers coming back like its other frames. Either way every qrn entry is logged decoded
#     (as the networking library's rendezvous message) with the direction;
#   - a UDP control port on which the test sends one-line commands (below).
# Prints "remoteclientservice https PORT wss PORT control PORT" once everything listens, and logs
# every message it receives or sends to --log.
#
# Control commands:
#   list TEXT            directory body ("{WSS}" stands for the websocket port, "{BIND}" for --bind)
#   list-status N        HTTP status of the directory answer
#   refuse-create on|off answer create-session with result 2
#   result N             result code of every later answer (1 is OK)
#   drop                 close every websocket now
#   empty-oneof          send every session a message with result 1 and no member set
#   junk                 send every session bytes that do not parse
#   fragments N          send every session a reply_packet of one N-byte payload, in fragments
#   offline ID           send every session an offline notification for client id ID
#   bad-token on|off     the host's transport signals reach clients with one token byte changed
#   pin N                the user typed PIN N into the host: the pairing request kept for that
#                        PIN goes to the demo host as an authorization request, its answers come
#                        back to that session
import argparse, asyncio, hashlib, hmac, http.server, os, ssl, struct, sys, threading, time

ap = argparse.ArgumentParser()
ap.add_argument("--cert", required=True)
ap.add_argument("--key", required=True)
ap.add_argument("--proto-dir", required=True)
ap.add_argument("--log", required=True)
ap.add_argument("--bind", default="127.0.0.1", help="address of the directory, websocket and host link")
ap.add_argument("--host-address", default="127.0.0.1", help="address of the demo host's discovery port")
ap.add_argument("--host-port", type=int, default=0, help="demo host discovery port")
ap.add_argument("--host-kelvoid", type=int, default=0, help="account id the demo host is logged in with")
ap.add_argument("--host-client-id", type=int, default=0, help="client id of the demo host")
ap.add_argument("--signal-key", default="", help="hex session key that signs transport signals")
ap.add_argument("--universe", type=int, default=1)
ap.add_argument("--signals-to-host", action="store_true", help="forward transport signals to the demo host")
args = ap.parse_args()
sys.path.insert(0, args.proto_dir)
import kelvomessages_remoteclient_discovery_pb2 as disc  # noqa: E402
import kelvomessages_remoteclient_service_messages_pb2 as svc  # noqa: E402
import kelvomessages_farcast_pb2 as farcast  # noqa: E402
import kelvonetworkingsockets_messages_pb2 as knl  # noqa: E402
import websockets  # noqa: E402
from google.protobuf import text_format  # noqa: E402

MAGIC = (0xFFFFFFFF, 0xA05F4C21)
MSG_DISCOVERY, MSG_STATUS, MSG_OFFLINE, MSG_AUTH_REQUEST, MSG_SIGNAL = 0, 1, 2, 3, 12

log_lock = threading.Lock()
log_file = open(args.log, "a", buffering=1)


def log(line):
    with log_lock:
        log_file.write("%.3f %s\n" % (time.monotonic(), line))


def describe(msg):
    member = msg.WhichOneof("Message") or "none"
    inner = getattr(msg, member) if member != "none" else None
    text = text_format.MessageToString(inner, as_one_line=True) if inner is not None else ""
    has_result = "result" in msg.DESCRIPTOR.fields_by_name and msg.HasField("result")
    res = (" result=%d" % msg.result) if has_result else ""
    return "%s%s {%s}" % (member, res, text)


state = {
    "list_body": '{"response":{"serverlist":[{"endpoint":"{BIND}:{WSS}","legacy_endpoint":"x"}],"success":true}}',
    "list_status": 200,
    "refuse_create": False,
    "result": 1,
    "wss_port": 0,
    "bad_token": False,
}
sessions = {}  # websocket -> {"id": session id, "registered": set of accounts, "pairing": request bytes}
next_session = [0x5E5510000]
loop = None

# ---------------------------------------------------------------- directory
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(args.cert, args.key)


class Directory(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def do_GET(self):
        log("directory GET %s" % self.path)
        if self.path.startswith("/IKelvoDirectory/GetCMListForConnect/v1/"):
            code = state["list_status"]
            body = state["list_body"].replace("{WSS}", str(state["wss_port"])).replace("{BIND}", args.bind).encode()
        else:
            code, body = 404, b"not here"
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


httpd = http.server.ThreadingHTTPServer((args.bind, 0), Directory)
httpd.daemon_threads = True
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
threading.Thread(target=httpd.serve_forever, daemon=True).start()


# ---------------------------------------------------------------- discovery frames
def frame(client_id, msg_type, body):
    header = disc.CMsgRemoteClientBroadcastHeader(client_id=client_id, msg_type=msg_type).SerializeToString()
    return struct.pack("<III", MAGIC[0], MAGIC[1], len(header)) + header + struct.pack("<I", len(body)) + body


def parse_frame(data):
    if len(data) < 12 or struct.unpack_from("<II", data) != MAGIC:
        return None
    (hlen,) = struct.unpack_from("<I", data, 8)
    if 12 + hlen > len(data):
        return None
    header = disc.CMsgRemoteClientBroadcastHeader()
    header.ParseFromString(data[12:12 + hlen])
    rest = data[12 + hlen:]
    body = b""
    if len(rest) >= 4:
        (blen,) = struct.unpack_from("<I", rest)
        body = rest[4:4 + blen]
    return header, body


# ---------------------------------------------------------------- sending to clients
async def send(ws, msg):
    log("send %s" % describe(msg))
    try:
        await ws.send(msg.SerializeToString())
    except Exception as e:  # the socket went away
        log("send failed %s" % e)


def answer(member):
    msg = svc.CCMRemoteClient_ServerMessage(result=state["result"])
    getattr(msg, member).SetInParent()
    return msg


async def relay_to_clients(payload, account=None):
    for ws, s in list(sessions.items()):
        if account is None or account in s["registered"] or account in s["addressed"] or s["pairing_sent"]:
            msg = svc.CCMRemoteClient_ServerMessage(result=1)
            msg.reply_packet.payload.append(payload)
            await send(ws, msg)


async def send_offline(client_id):
    for ws in list(sessions):
        msg = svc.CCMRemoteClient_ServerMessage(result=1)
        msg.offline.session_id = sessions[ws]["id"]
        msg.offline.kelvoid = args.host_kelvoid
        msg.offline.remote_client_id = client_id
        await send(ws, msg)


# ---------------------------------------------------------------- the demo host side
class HostLink(asyncio.DatagramProtocol):
    def __init__(self):
        self.transport = None
        self.last_answer = 0.0
        self.host_up = False

    def connection_made(self, transport):
        self.transport = transport

    def send_to_host(self, data):
        if args.host_port:
            self.transport.sendto(data, (args.host_address, args.host_port))

    def datagram_received(self, data, addr):
        parsed = parse_frame(data)
        if parsed is None:
            log("host datagram that does not parse, %d bytes" % len(data))
            return
        header, _ = parsed
        log("host datagram type %d from client id %d" % (header.msg_type, header.client_id))
        if header.msg_type == MSG_SIGNAL:
            data = host_signal(header, parsed[1], data)
        if header.msg_type == MSG_OFFLINE:
            self.host_up = False
            asyncio.ensure_future(send_offline(header.client_id))
            return
        self.last_answer = time.monotonic()
        self.host_up = True
        asyncio.ensure_future(relay_to_clients(data, args.host_kelvoid))


host_link = HostLink()
seq = [0]


async def poll_host():
    # Statuses of registered accounts: the service asks the host and relays what it says; a
    # host that stops answering is reported offline.
    while True:
        await asyncio.sleep(0.5)
        wanted = any(args.host_kelvoid in s["registered"] for s in sessions.values())
        if not wanted or not args.host_port:
            continue
        seq[0] += 1
        host_link.send_to_host(frame(0x5E5510E, MSG_DISCOVERY,
                                     disc.CMsgRemoteClientBroadcastDiscovery(seq_num=seq[0]).SerializeToString()))
        if host_link.host_up and time.monotonic() - host_link.last_answer > 3.0:
            host_link.host_up = False
            log("host silent: offline")
            await send_offline(args.host_client_id)


def log_qrn_entries(direction, payload):
    # Every qrn entry of a transport signal, decoded as a rendezvous message on one line.
    inner = farcast.CTransportSignalMsg()
    try:
        inner.ParseFromString(payload)
    except Exception:
        log("qrn %s: transport signal that does not parse" % direction)
        return
    log("qrn signal %s %d entries" % (direction, len(inner.qrn)))
    for q in inner.qrn:
        entry = knl.CMsgKelvoNetworkingP2PRendezvous()
        try:
            entry.ParseFromString(q)
            text = text_format.MessageToString(entry, as_one_line=True)
        except Exception:
            text = "undecodable %d bytes" % len(q)
        log("qrn entry %s %s" % (direction, text))


def check_token(signal):
    key = bytes.fromhex(args.signal_key)
    return hmac.compare_digest(hmac.new(key, signal.payload, hashlib.sha256).digest(), signal.token)


def host_signal(header, body, data):
    # A transport signal of the host on its way to the clients: logged, and with bad-token on
    # changed in one token byte.
    signal = disc.CMsgRemoteDeviceStreamTransportSignal()
    try:
        signal.ParseFromString(body)
    except Exception:
        log("host transport signal that does not parse")
        return data
    log("host transport signal: hmac %s" % ("ok" if check_token(signal) else "bad"))
    log_qrn_entries("from host", signal.payload)
    if not state["bad_token"] or not signal.token:
        return data
    signal.token = bytes([signal.token[0] ^ 1]) + signal.token[1:]
    log("host transport signal sent with a changed token")
    return frame(header.client_id, MSG_SIGNAL, signal.SerializeToString())


def handle_signal(ws, payload):
    parsed = parse_frame(payload)
    if parsed is None:
        log("signal that does not parse")
        return
    header, body = parsed
    signal = disc.CMsgRemoteDeviceStreamTransportSignal()
    signal.ParseFromString(body)
    key = bytes.fromhex(args.signal_key)
    good = check_token(signal)
    log("transport signal from client id %d: hmac %s payload %s" % (header.client_id, "ok" if good else "bad",
                                                                   hashlib.sha256(signal.payload).hexdigest()[:16]))
    log_qrn_entries("to host", signal.payload)
    if args.signals_to_host:
        host_link.send_to_host(payload)
        return
    if not good:
        return
    # The answer: each qrn blob of the signal with "answer:" in front, signed with the same key.
    inner = farcast.CTransportSignalMsg()
    inner.ParseFromString(signal.payload)
    answer_msg = farcast.CTransportSignalMsg(qrn=[b"answer:" + q for q in inner.qrn])
    payload = answer_msg.SerializeToString()
    reply = disc.CMsgRemoteDeviceStreamTransportSignal(
        payload=payload, token=hmac.new(key, payload, hashlib.sha256).digest())
    msg = svc.CCMRemoteClient_ServerMessage(result=1)
    msg.reply_packet.payload.append(frame(args.host_client_id, MSG_SIGNAL, reply.SerializeToString()))
    asyncio.ensure_future(send(ws, msg))


# ---------------------------------------------------------------- the websocket side
async def client(ws, path):
    log("websocket open %s" % path)
    if path != "/farcast/":
        await ws.close()
        return
    sessions[ws] = {"id": 0, "registered": set(), "addressed": set(), "pairing": None, "pin": None,
                    "device_id": 0, "pairing_sent": False}
    try:
        async for data in ws:
            msg = svc.CCMRemoteClient_ClientMessage()
            try:
                msg.ParseFromString(data if isinstance(data, bytes) else data.encode())
            except Exception:
                log("recv unparsable %d bytes" % len(data))
                continue
            log("recv %s" % describe(msg))
            member = msg.WhichOneof("Message")
            s = sessions[ws]
            if member == "create_session_request":
                if state["refuse_create"]:
                    reply = svc.CCMRemoteClient_ServerMessage(result=2)
                    reply.create_session_response.SetInParent()
                else:
                    next_session[0] += 1
                    s["id"] = next_session[0]
                    reply = answer("create_session_response")
                    reply.create_session_response.session_id = s["id"]
                    reply.create_session_response.euniverse = args.universe
                await send(ws, reply)
            elif member == "start_pairing_request":
                reply = answer("start_pairing_response")
                s["pin"] = 10000 + (s["id"] * 7919) % 90000
                reply.start_pairing_response.pin = s["pin"]
                await send(ws, reply)
            elif member == "set_pairing_info_request":
                s["pairing"] = msg.set_pairing_info_request.request
                s["device_id"] = msg.set_pairing_info_request.device_id
                await send(ws, answer("set_pairing_info_response"))
            elif member == "cancel_pairing_request":
                s["pairing"] = None
                await send(ws, answer("cancel_pairing_response"))
            elif member == "register_status_update":
                s["registered"].add(msg.register_status_update.kelvoid)
                log("registered account %d" % msg.register_status_update.kelvoid)
            elif member == "unregister_status_update":
                s["registered"].discard(msg.unregister_status_update.kelvoid)
            elif member == "remote_packet":
                pkt = msg.remote_packet
                s["addressed"].add(pkt.kelvoid)
                parsed = parse_frame(pkt.payload)
                if parsed is not None:
                    log("remote packet type %d device_token %s" % (parsed[0].msg_type,
                        "set" if parsed[0].HasField("device_token") else "unset"))
                if parsed is not None and parsed[0].msg_type == MSG_SIGNAL:
                    handle_signal(ws, pkt.payload)
                else:
                    host_link.send_to_host(pkt.payload)
    except websockets.ConnectionClosed:
        pass
    finally:
        sessions.pop(ws, None)
        log("websocket closed")


# ---------------------------------------------------------------- control
class Control(asyncio.DatagramProtocol):
    def datagram_received(self, data, addr):
        line = data.decode(errors="replace").strip()
        log("control %s" % line)
        cmd, _, arg = line.partition(" ")
        if cmd == "list":
            state["list_body"] = arg
        elif cmd == "list-status":
            state["list_status"] = int(arg)
        elif cmd == "refuse-create":
            state["refuse_create"] = arg == "on"
        elif cmd == "result":
            state["result"] = int(arg)
        elif cmd == "drop":
            for ws in list(sessions):
                asyncio.ensure_future(ws.close())
        elif cmd == "empty-oneof":
            for ws in list(sessions):
                asyncio.ensure_future(send(ws, svc.CCMRemoteClient_ServerMessage(result=1)))
        elif cmd == "junk":
            for ws in list(sessions):
                log("send junk")
                asyncio.ensure_future(ws.send(b"\xff\xff\xff\xff\x0f"))
        elif cmd == "fragments":
            msg = svc.CCMRemoteClient_ServerMessage(result=1)
            msg.reply_packet.payload.append(bytes((i * 7) % 251 for i in range(int(arg))))
            data = msg.SerializeToString()
            pieces = [data[i:i + 16384] for i in range(0, len(data), 16384)]
            for ws in list(sessions):
                log("send reply_packet of %d bytes in %d fragments" % (len(data), len(pieces)))
                asyncio.ensure_future(ws.send(pieces))
        elif cmd == "bad-token":
            state["bad_token"] = arg == "on"
        elif cmd == "offline":
            asyncio.ensure_future(send_offline(int(arg)))
        elif cmd == "pin":
            for s in sessions.values():
                if s["pin"] == int(arg) and s["pairing"] is not None:
                    log("pairing request for PIN %s to the host" % arg)
                    s["pairing_sent"] = True
                    host_link.send_to_host(frame(s["device_id"], MSG_AUTH_REQUEST, s["pairing"]))
                    break
            else:
                log("no pairing request for PIN %s" % arg)


async def main():
    global loop
    loop = asyncio.get_running_loop()
    server = await websockets.serve(client, args.bind, 0, ssl=ctx, max_size=16 * 1024 * 1024)
    state["wss_port"] = server.sockets[0].getsockname()[1]
    await loop.create_datagram_endpoint(lambda: host_link, local_addr=(args.bind, 0))
    control, _ = await loop.create_datagram_endpoint(Control, local_addr=("127.0.0.1", 0))
    asyncio.ensure_future(poll_host())
    print("remoteclientservice https %d wss %d control %d" % (httpd.server_address[1], state["wss_port"],
                                                              control.get_extra_info("sockname")[1]), flush=True)
    await asyncio.Future()


asyncio.run(main())
