"""Cross-check of the remote-client schemas with python's own protobuf codec.

Usage: python3 remoteclient_crosscheck.py <folder with the *_pb2.py modules>
Reads lines "type<TAB>hex<TAB>text format" on stdin; for each writes one line
"encoded<TAB>reencoded<TAB>decoded": the hex of the message built from the text, the hex of the
message parsed from the given hex and serialised again, and that parsed message as one-line text.
A step that fails writes "ERROR<TAB>reason" instead.
"""
import sys

sys.path.insert(0, sys.argv[1])

import kelvomessages_remoteclient_discovery_pb2  # noqa: E402,F401
import kelvomessages_remoteclient_service_messages_pb2  # noqa: E402,F401
from google.protobuf import symbol_database, text_format  # noqa: E402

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
