"""Cross-check of the networking library's schemas with python's own protobuf codec.

Usage: python3 knlschemas_crosscheck.py <folder with the *_pb2.py modules>
Runs on the pure-python implementation, so the codec shares no code with the C++ runtime.
Reads lines "type<TAB>hex<TAB>text format" on stdin; for each writes one line
"encoded<TAB>reencoded<TAB>decoded": the hex of the message built from the text, the hex of the
message parsed from the given hex and serialised again, and that parsed message as one-line text.
A step that fails writes "ERROR<TAB>reason" instead.
"""
import os
import sys

os.environ["PROTOCOL_BUFFERS_PYTHON_IMPLEMENTATION"] = "python"
sys.path.insert(0, sys.argv[1])

import kelvodatagram_messages_auth_pb2  # noqa: E402,F401
import kelvodatagram_messages_qrn_pb2  # noqa: E402,F401
import kelvonetworkingsockets_messages_udp_pb2  # noqa: E402,F401
from google.protobuf import symbol_database, text_format  # noqa: E402
from google.protobuf.internal import api_implementation  # noqa: E402

if api_implementation.Type() != "python":
    print("ERROR\tpython protobuf runs on %s, not its own codec" % api_implementation.Type(), flush=True)
    sys.exit(1)

db = symbol_database.Default()
for line in sys.stdin:
    line = line.rstrip("\n")
    if not line:
        continue
    name, hexbytes, text = (line.split("\t") + ["", ""])[:3]
    try:
        cls = db.GetSymbol(name)
        built = cls()
        text_format.Parse(text, built)
        parsed = cls()
        parsed.ParseFromString(bytes.fromhex(hexbytes))
        print("%s\t%s\t%s" % (built.SerializeToString().hex(), parsed.SerializeToString().hex(),
                              text_format.MessageToString(parsed, as_one_line=True)), flush=True)
    except Exception as e:  # reported to the test, which fails on it
        print("ERROR\t%s: %s" % (type(e).__name__, e), flush=True)
