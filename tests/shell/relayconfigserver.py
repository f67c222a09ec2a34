#!/usr/bin/python3
# The relay-configuration service stand-in for the shell tests: HTTPS on an ephemeral 127.0.0.1
# port with the given certificate. /IKelvoApps/GetQRNConfig/v1 answers the configuration text,
# /fail a 500, /slow the text after 3 seconds. Prints the port once it listens.
import http.server, ssl, sys, time

cert, key = sys.argv[1], sys.argv[2]
BODY = b'{"revision": 7, "relays": ["127.0.0.1:27099"]}'
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path.startswith("/IKelvoApps/GetQRNConfig/v1"):
            code, body = 200, BODY
        elif self.path.startswith("/slow"):
            time.sleep(3)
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
