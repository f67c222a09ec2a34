#!/usr/bin/python3
# The font download host for the UI font tests: HTTPS on an ephemeral 127.0.0.1 port with the
# given certificate; GET /kelvolink/fonts/<name> answers the file <folder>/<name>, anything else
# a 404 HTML page. Prints the port once it listens.
import http.server, os, ssl, sys

cert, key, folder = sys.argv[1], sys.argv[2], sys.argv[3]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        prefix = "/kelvolink/fonts/"
        name = self.path[len(prefix):] if self.path.startswith(prefix) else ""
        path = os.path.join(folder, name)
        if name and "/" not in name and os.path.isfile(path):
            body, code, kind = open(path, "rb").read(), 200, "font/ttf"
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
