#!/usr/bin/python3
# Test peers for the web-request tests, on 127.0.0.1 ephemeral ports with the given certificate:
# an HTTPS server and a wss echo server. Prints "<https port> <wss port>" once both listen.
#   /hello     200 with the body "hello from the test server"
#   /missing   404
#   /redirect  302 to /hello
#   /slow      answers only after 30 s
#   /big       200 with a body of 2 MiB
# wss: echoes every message; path /close: the server closes at once; path /refuse: HTTP 403;
# path /fragments: a ping, then one binary message in three fragments.
import asyncio, http, http.server, ssl, sys, threading, time
import websockets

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
        self.wfile.write(body)
    def do_GET(self):
        if self.path == "/hello": self.reply(200, b"hello from the test server")
        elif self.path == "/redirect": self.reply(302, b"", [("Location", "/hello")])
        elif self.path == "/slow":
            time.sleep(30); self.reply(200, b"late")
        elif self.path == "/big":
            try: self.reply(200, b"x" * (2 * 1024 * 1024))
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError): pass
        else: self.reply(404, b"not here")

httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
httpd.daemon_threads = True
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
threading.Thread(target=httpd.serve_forever, daemon=True).start()

async def process_request(path, headers):
    if path == "/refuse":
        return http.HTTPStatus.FORBIDDEN, [], b"refused\n"
    return None

async def echo(ws, path):
    if path == "/close":
        await ws.close()
        return
    if path == "/fragments":
        # A ping that must be answered, then one message in three fragments.
        try:
            await asyncio.wait_for(await ws.ping(b"are you there"), 10)
        except Exception:
            await ws.send(b"no pong")
        await ws.send([b"first,", b"second,", b"third"])
    async for msg in ws:
        await ws.send(msg)

async def main():
    server = await websockets.serve(echo, "127.0.0.1", 0, ssl=ctx, process_request=process_request,
                                    max_size=16 * 1024 * 1024)
    wss_port = server.sockets[0].getsockname()[1]
    print(httpd.server_address[1], wss_port, flush=True)
    await asyncio.Future()

asyncio.run(main())
