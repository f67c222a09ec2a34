#!/usr/bin/python3
# The networking library tests' PKI, made independently of the library: Ed25519 keys from
# `openssl genpkey` (CAs) and `ssh-keygen -t ed25519` (leaves), certificate bodies serialized
# by the classes that `protoc --python_out` makes from the schema, signatures by
# `openssl pkeyutl -sign -rawin` over the exact body bytes, key ids from hashlib.
#
# Usage: knl_make_pki.py [--force] OUTDIR SCHEMADIR
# Writes OUTDIR/pki.txt, one "name value" line per item (values hex, Base64 or text without
# blanks); the multi-line texts (leaf private keys, certificate blocks) go to files named
# in the manifest, in OUTDIR. OUTDIR is made (owner only: it holds private keys) when it does
# not exist; an existing one must be empty, or it is refused with exit code 2 and nothing in it
# changes, unless --force, which first removes what it holds.
import argparse
import base64
import hashlib
import os
import shutil
import struct
import subprocess
import sys

from cryptography.hazmat.primitives import serialization

parser = argparse.ArgumentParser(description="Makes the networking library's test PKI.")
parser.add_argument("--force", action="store_true", help="replace what OUTDIR already holds")
parser.add_argument("out_dir", metavar="OUTDIR")
parser.add_argument("schema_dir", metavar="SCHEMADIR")
args = parser.parse_args()
out_dir, schema_dir = args.out_dir, args.schema_dir
if not os.path.isfile(os.path.join(schema_dir, "kelvonetworkingsockets_messages_certs.proto")):
    sys.exit("knl_make_pki.py: %s holds no kelvonetworkingsockets_messages_certs.proto "
             "(SCHEMADIR is the source folder's common/proto)" % schema_dir)
if os.path.exists(out_dir) and not os.path.isdir(out_dir):
    sys.exit("knl_make_pki.py: %s exists and is not a folder" % out_dir)
if os.path.isdir(out_dir) and os.listdir(out_dir):
    if not args.force:
        print("knl_make_pki.py: %s is not empty (a PKI made before?); give another folder, or "
              "--force to replace what it holds" % out_dir, file=sys.stderr)
        sys.exit(2)
    for name in os.listdir(out_dir):
        path = os.path.join(out_dir, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.unlink(path)
os.makedirs(out_dir, mode=0o700, exist_ok=True)
# The session crypto schema too: knl_check_handshake.py reads crypt infos with it; and the relay
# schema, whose routes messages knl_decode_routes.py reads.
subprocess.run(["protoc", "--python_out=" + out_dir, "-I", schema_dir,
                os.path.join(schema_dir, "kelvonetworkingsockets_messages_certs.proto"),
                os.path.join(schema_dir, "kelvonetworkingsockets_messages.proto"),
                os.path.join(schema_dir, "kelvodatagram_messages_qrn.proto")], check=True)
sys.path.insert(0, out_dir)
import kelvonetworkingsockets_messages_certs_pb2 as pb  # noqa: E402

manifest = []


def emit(name, value):
    manifest.append("%s %s" % (name, value))


def run(args, data=None):
    return subprocess.run(args, input=data, check=True, capture_output=True).stdout


# ---- keys ----
ca_keys = {}  # name -> (pem path, 32 public bytes)


def make_ca_key(name):
    path = os.path.join(out_dir, name + ".key.pem")
    run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", path])
    der = run(["openssl", "pkey", "-in", path, "-pubout", "-outform", "DER"])
    pub = der[-32:]
    ca_keys[name] = (path, pub)
    emit("pub." + name, pub.hex())
    emit("keyid." + name, str(key_id(pub)))


def key_id(pub):
    return struct.unpack("<Q", hashlib.sha256(pub).digest()[:8])[0]


def sign(signer, body):
    path = os.path.join(out_dir, "body.bin")
    with open(path, "wb") as f:
        f.write(body)
    sig = run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", ca_keys[signer][0], "-in", path])
    os.unlink(path)
    assert len(sig) == 64
    return sig


def openssh_public_text(pub, comment):
    def s(b):
        return struct.pack(">I", len(b)) + b
    return "ssh-ed25519 " + base64.b64encode(s(b"ssh-ed25519") + s(pub)).decode() + " " + comment


def body(pub, apps=(), pops=(), created=None, expiry=None, identity=None, key_type=1):
    c = pb.CMsgKelvoDatagramCertificate()
    if key_type is not None:
        c.key_type = key_type
    c.key_data = pub
    for a in apps:
        c.app_ids.append(a)
    for p in pops:
        c.gameserver_datacenter_ids.append(p)
    if created is not None:
        c.time_created = created
    if expiry is not None:
        c.time_expiry = expiry
    if identity is not None:
        c.identity_string = identity
    return c.SerializeToString()


def signed(cert_body, signer, private=None):
    s = pb.CMsgKelvoDatagramCertificateSigned()
    s.cert = cert_body
    if signer is not None:
        s.ca_key_id = key_id(ca_keys[signer][1])
        s.ca_signature = sign(signer, cert_body)
    if private is not None:
        s.private_key_data = private
    return s.SerializeToString()


def emit_cert(name, cert_body, signer):
    emit("cert." + name, base64.b64encode(signed(cert_body, signer)).decode())


FAR = 4000000000  # 2096: certificates that stay valid for the tests
for n in ["root", "b", "c", "t", "x", "y", "d", "k", "h", "i", "g", "z", "e", "f", "s", "w"]:
    make_ca_key(n)
emit("roottext", openssh_public_text(ca_keys["root"][1], "ID%d" % key_id(ca_keys["root"][1])).replace(" ", "|"))

pub = {n: ca_keys[n][1] for n in ca_keys}
# Chains of the CA store.
emit_cert("b_root", body(pub["b"], apps=[1, 2], created=10, expiry=FAR - 5), "root")
emit_cert("c_b_23", body(pub["c"], apps=[2, 3], created=10, expiry=FAR), "b")
emit_cert("c_b_3", body(pub["c"], apps=[3], created=10, expiry=FAR), "b")
emit_cert("t_100", body(pub["t"], apps=[7], created=100, expiry=FAR), "root")
emit_cert("t_200", body(pub["t"], apps=[8], created=200, expiry=FAR), "root")
emit_cert("x_y", body(pub["x"], created=10, expiry=FAR), "y")
emit_cert("y_x", body(pub["y"], created=10, expiry=FAR), "x")
emit_cert("x_x", body(pub["x"], created=10, expiry=FAR), "x")
emit_cert("d_root", body(pub["d"], created=10, expiry=FAR), "root")
emit_cert("k_d", body(pub["k"], created=10, expiry=FAR), "d")
emit_cert("h_root", body(pub["h"], created=10, expiry=FAR, identity="str:bound"), "root")
emit_cert("i_root", body(pub["i"], apps=[5, 3, 5], created=10, expiry=FAR), "root")
for j, t in enumerate([11, 12, 13]):
    emit_cert("g_z%d" % j, body(pub["g"], created=t, expiry=FAR), "z")
emit_cert("e_root", body(pub["e"], created=10, expiry=1000000000), "root")
emit_cert("f_root", body(pub["f"], created=10, expiry=1000000000), "root")
emit_cert("s_root", body(pub["s"], apps=[730], created=10, expiry=FAR), "root")
emit_cert("noexp_root", body(pub["w"], created=10), "root")

# Leaves checked by the authorization rules (times fixed; the checks take the time).
emit_cert("leaf_b_1e9", body(pub["w"], apps=[1], expiry=1000000000, identity="str:leaf"), "b")
emit_cert("leaf_b_noexp", body(pub["w"], apps=[1], identity="str:leaf"), "b")
emit_cert("leaf_e", body(pub["w"], apps=[1], expiry=FAR, identity="str:leaf"), "e")
emit_cert("leaf_f", body(pub["w"], apps=[1], expiry=FAR, identity="str:leaf"), "f")
emit_cert("leaf_d", body(pub["w"], apps=[1], expiry=FAR, identity="str:leaf"), "d")
emit_cert("leaf_key_d", body(pub["d"], apps=[1], expiry=FAR, identity="str:leaf"), "b")
emit_cert("leaf_bad_sig", body(pub["w"], apps=[1], expiry=FAR, identity="str:leaf"), "b")
bad = pb.CMsgKelvoDatagramCertificateSigned()
bad.ParseFromString(base64.b64decode(manifest[-1].split(" ", 1)[1]))
bad.ca_signature = bytes([bad.ca_signature[0] ^ 1]) + bad.ca_signature[1:]
manifest[-1] = "cert.leaf_bad_sig " + base64.b64encode(bad.SerializeToString()).decode()


# Leaves that take part in handshakes: keys from ssh-keygen, certificates signed by s (app 730)
# unless another signer is named.
def make_leaf(name, identity, apps=(730,), signer="s"):
    path = os.path.join(out_dir, name)
    run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", name, "-f", path])
    with open(path, "rb") as f:
        key_text = f.read()
    key = serialization.load_ssh_private_key(key_text, password=None)
    raw_private = key.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                                    serialization.NoEncryption())
    with open(path + ".pub") as f:
        blob = base64.b64decode(f.read().split()[1])
    leaf_pub = blob[-32:]
    cert_body = body(leaf_pub, apps=apps, created=10, expiry=FAR, identity=identity)
    blob_signed = signed(cert_body, signer)
    emit("pub." + name, leaf_pub.hex())
    emit("cert." + name, base64.b64encode(blob_signed).decode())
    # The blob an issuer hands to the holder: the signed certificate with its private key.
    emit("blob." + name, base64.b64encode(signed(cert_body, signer, raw_private)).decode())
    pem = "-----BEGIN KELVODATAGRAM CERT-----\n"
    b64 = base64.b64encode(blob_signed).decode()
    pem += "\n".join(b64[i:i + 64] for i in range(0, len(b64), 64)) + "\n"
    pem += "-----END KELVODATAGRAM CERT-----\n"
    with open(path + ".cert.txt", "w") as f:
        f.write(pem)
    os.unlink(path + ".pub")
    emit("keyfile." + name, name)
    emit("pemfile." + name, name + ".cert.txt")


make_leaf("alice", "str:alice")
make_leaf("bob", "str:bob")
make_leaf("other", "str:other")
# The streaming client's certificate: a platform account of universe 1 (individual, instance 1,
# account 5) authorised for the client's app 5000, signed by d (a CA for any app).
make_leaf("client5000", "kelvoid:76561197960265733", apps=(5000,), signer="d")
# Another account of universe 1 for the client's app: the peer of a client-to-client P2P test.
make_leaf("client5000_b", "kelvoid:76561197960265734", apps=(5000,), signer="d")
# The same account in universe 2 (not the public universe).
make_leaf("client5000_u2", "kelvoid:148618791998193669", apps=(5000,), signer="d")
# A host of the same app: the remote-client service stand-in's host account 3 of universe 1.
make_leaf("host5000", "kelvoid:76561197960265731", apps=(5000,), signer="d")

for n in ca_keys:
    os.unlink(ca_keys[n][0])
# The manifest holds the leaves' private keys (their blobs): owner only.
with os.fdopen(os.open(os.path.join(out_dir, "pki.txt"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
    f.write("\n".join(manifest) + "\n")
