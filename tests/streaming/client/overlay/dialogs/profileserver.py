#!/usr/bin/python3
# The profile and avatar host of the mini-profile tests: HTTPS on an ephemeral 127.0.0.1 port
# with the given certificate. GET /<path> answers the file <folder>/<path> (no ".." segments),
# anything else a 404 HTML page. Every requested path is appended to <folder>/requests.log.
# Prints the port once it listens.
import http.server, os, ssl, sys

cert, key, folder = sys.argv[1], sys.argv[2], sys.argv[3]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        rel = self.path.split("?")[0].lstrip("/")
        path = os.path.join(folder, "www", rel)
        if rel and ".." not in rel.split("/") and os.path.isfile(path):
            body, code = open(path, "rb").read(), 200
            kind = "image/jpeg" if rel.endswith(".jpg") else "application/json"
        else:
            body, code, kind = b"<html><body><h1>404 Not Found</h1></body></html>", 404, "text/html"
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
httpd.daemon_threads = True
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
