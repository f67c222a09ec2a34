#!/usr/bin/python3
# The relay-configuration service stand-in for the shell tests: HTTPS on an ephemeral 127.0.0.1
# port with the given certificate. /IKelvoApps/GetQRNConfig/v1 answers the configuration text,
# /fail a 500, /slow the text after 3 seconds. Prints the port once it listens. With a third
# argument EVENTS, appends to that file "asked PATH" when a request arrives and "answered PATH"
# once its answer was written (or the client had gone), so a test can wait for those events; and
# /hold answers the text only once the file EVENTS.go exists (at most 300 s later).
import http.server, os, ssl, sys, threading, time

cert, key = sys.argv[1], sys.argv[2]
events = sys.argv[3] if len(sys.argv) > 3 else None
events_lock = threading.Lock()


def event(line):
    if events:
        with events_lock, open(events, "a") as f:
            f.write(line + "\n")


BODY = b'{"revision": 7, "relays": ["127.0.0.1:27099"]}'
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        event("asked " + self.path)
        try:
            self.answer()
        finally:
            event("answered " + self.path)

    def answer(self):
        if self.path.startswith("/IKelvoApps/GetQRNConfig/v1"):
            code, body = 200, BODY
        elif self.path.startswith("/slow"):
            time.sleep(3)
            code, body = 200, BODY
        elif self.path.startswith("/hold") and events:
            deadline = time.monotonic() + 300
            while not os.path.exists(events + ".go") and time.monotonic() < deadline:
                time.sleep(0.05)
            code, body = 200, BODY
        else:
            code, body = 500, b"no"
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
httpd.daemon_threads = True
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
