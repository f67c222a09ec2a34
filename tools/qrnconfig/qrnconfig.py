#!/usr/bin/python3
# Stand-in for the relay-configuration web service: an HTTPS server on an ephemeral port of
# 127.0.0.1, or of ADDRESS when given (python3 http.server + ssl, with a certificate the caller
# made) answering "/IKelvoApps/GetQRNConfig/v1?appid=N[&realm=...]" by a script of one action per
# attempt.
#
#   qrnconfig.py CERT KEY SCRIPT LOG [ADDRESS]
#
# Prints the port once it listens. Every request is logged to LOG as "REQUEST <request line>"
# followed by "HEADER <name>: <value>" lines and a blank line. Script lines, one per attempt in
# order (blank lines and lines starting with "#" skipped); once the script is used up every
# attempt is answered 404:
#   200 FILE          200 with FILE's bytes as the body
#   302 FILE          302 to /redirected, which then answers 200 with FILE (not an attempt)
#   404 | 500         that status with a short body
#   delay MS FILE     waits MS milliseconds, then 200 with FILE
#   garbage           200 with a body that is not JSON
#   reset             closes the connection without an answer
import http.server, socket, ssl, struct, sys, threading, time

cert, key, script_path, log_path = sys.argv[1:5]
address = sys.argv[5] if len(sys.argv) > 5 else "127.0.0.1"
with open(script_path) as f:
    steps = [l.split() for l in f.read().splitlines() if l.strip() and not l.lstrip().startswith("#")]
lock = threading.Lock()
state = {"next": 0, "redirect_body": b""}


def read_file(name):
    with open(name, "rb") as f:
        return f.read()


def next_step():
    with lock:
        i = state["next"]
        state["next"] += 1
        return steps[i] if i < len(steps) else ["404"]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def log_request_lines(self):
        with lock, open(log_path, "a") as f:
            f.write("REQUEST %s\n" % self.requestline)
            for k, v in self.headers.items():
                f.write("HEADER %s: %s\n" % (k, v))
            f.write("\n")

    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.log_request_lines()
        if self.path == "/redirected":
            self.reply(200, state["redirect_body"])
            return
        if not self.path.startswith("/IKelvoApps/GetQRNConfig/v1?appid="):
            self.reply(404, b"unknown path")
            return
        step = next_step()
        kind = step[0]
        if kind == "200":
            self.reply(200, read_file(step[1]), [("Content-Type", "application/json")])
        elif kind == "302":
            state["redirect_body"] = read_file(step[1])
            self.reply(302, b"", [("Location", "/redirected")])
        elif kind in ("404", "500"):
            self.reply(int(kind), b"scripted failure")
        elif kind == "delay":
            time.sleep(int(step[1]) / 1000.0)
            self.reply(200, read_file(step[2]))
        elif kind == "garbage":
            self.reply(200, b"this is {not json")
        elif kind == "reset":
            # An abortive close: RST instead of an answer.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            try:
                self.connection.close()
            except OSError:
                pass
        else:
            self.reply(500, b"bad script line")


ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
httpd = http.server.ThreadingHTTPServer((address, 0), Handler)
httpd.daemon_threads = True
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
