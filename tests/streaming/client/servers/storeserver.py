#!/usr/bin/python3
# The web API's store query and the store image host for the artwork-cache tests, over HTTPS on
# 127.0.0.1 (an ephemeral port) with the certificate given.
#
#   storeserver.py CERT KEY PYTHON_CLASSES_DIR SCRIPT_FILE LOG_FILE
#
# Prints the port once it listens. SCRIPT_FILE (JSON, read at every request) scripts the answers:
#   {"apps":   {"440": {"format": "apps/440/${FILENAME}?t=1", "header": "header.jpg"}
#                       or {"status": 500} or {"raw": "<hex of the body>"};
#                       "pad": N adds an unknown field of N bytes to the reply},
#    "images": {"/store_item_assets/apps/440/header.jpg?t=1": {"file": "/path.jpg"}
#                       or {"html": true} or {"empty": true} or {"status": 404}}}
# A query for an unscripted app gets an empty reply; an unscripted image path a 404.
# LOG_FILE gets one line per request:
#   store host=H appid=N query=ok|<what is wrong>
#   image host=H path=P
import base64, http.server, json, ssl, sys, threading, urllib.parse

cert, key, classes, script_file, log_file = sys.argv[1:6]
sys.path.insert(0, classes)
import kelvomessages_storebrowse_pb2 as store  # noqa: E402  (made by protoc for this test)

log_lock = threading.Lock()


def log(line):
    with log_lock:
        with open(log_file, "a") as f:
            f.write(line + "\n")


def check_query(req):
    """What is wrong with a GetItems request, or "ok"."""
    if len(req.ids) != 1 or req.ids[0].WhichOneof("id_type") != "appid":
        return "ids"
    ctx = req.context
    if not req.HasField("context") or ctx.WhichOneof("language_type") != "elanguage" or ctx.elanguage != 0:
        return "elanguage"
    if ctx.country_code != "us":
        return "country_code"
    dr = req.data_request
    fields = [f.name for f, _ in dr.ListFields()]
    if fields != ["include_assets_without_overrides"] or not dr.include_assets_without_overrides:
        return "data_request=" + ",".join(fields)
    return "ok"


def varint(n):
    out = b""
    while True:
        if n < 0x80:
            return out + bytes([n])
        out += bytes([0x80 | (n & 0x7F)])
        n >>= 7


def pad_field(n):
    """A length-delimited field of n zero bytes under a number the reply does not use."""
    return varint((999 << 3) | 2) + varint(n) + bytes(n)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def reply(self, code, body=b"", ctype="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(script_file) as f:
            script = json.load(f)
        host = self.headers.get("Host", "")
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/IStoreBrowseService/GetItems/v1":
            params = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            req = store.CStoreBrowse_GetItems_Request()
            try:
                req.ParseFromString(base64.b64decode(params["input_protobuf_encoded"][0], validate=True))
            except Exception as e:
                log("store host=%s appid=? query=undecodable(%s)" % (host, type(e).__name__))
                return self.reply(400)
            appid = req.ids[0].appid if len(req.ids) == 1 else 0
            log("store host=%s appid=%d query=%s" % (host, appid, check_query(req)))
            answer = script.get("apps", {}).get(str(appid), {})
            if "status" in answer:
                return self.reply(answer["status"])
            if "raw" in answer:
                return self.reply(200, bytes.fromhex(answer["raw"]))
            resp = store.CStoreBrowse_GetItems_Response()
            if answer:
                item = resp.store_items.add()
                item.appid = appid
                if "format" in answer:
                    item.assets_without_overrides.asset_url_format = answer["format"]
                if "header" in answer:
                    item.assets_without_overrides.header = answer["header"]
            body = resp.SerializeToString()
            if "pad" in answer:
                body += pad_field(answer["pad"])
            return self.reply(200, body)
        log("image host=%s path=%s" % (host, self.path))
        answer = script.get("images", {}).get(self.path)
        if not answer:
            return self.reply(404, b"not here", "text/plain")
        if "status" in answer:
            return self.reply(answer["status"], b"", "text/plain")
        if answer.get("html"):
            return self.reply(200, b"<html><body>Moved</body></html>", "text/html")
        if answer.get("empty"):
            return self.reply(200, b"", "image/jpeg")
        with open(answer["file"], "rb") as f:
            return self.reply(200, f.read(), "image/jpeg")


ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
httpd.daemon_threads = True
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
