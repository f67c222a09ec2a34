#!/usr/bin/python3
# HTTPS stand-in for the relay client's HTTP requests, on an ephemeral 127.0.0.1 port with the
# given certificate. Prints the port once it listens.
#   /ok        200 "OK" with a small body
#   /redirect  302 to /ok
#   /notfound  404 with a body
#   /big       200 with a body of 2 MiB
#   /slow      200 after 2 s
import http.server, ssl, sys, time

cert, key = sys.argv[1], sys.argv[2]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers: self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
    def do_GET(self):
        if self.path == "/ok": self.reply(200, b'{"revision":7}')
        elif self.path == "/redirect": self.reply(302, b"moved", [("Location", "/ok")])
        elif self.path == "/notfound": self.reply(404, b"no such page")
        elif self.path == "/big": self.reply(200, b"x" * (2 * 1024 * 1024))
        elif self.path == "/slow":
            time.sleep(2); self.reply(200, b"late")
        else: self.reply(500, b"?")

httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
httpd.daemon_threads = True
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
