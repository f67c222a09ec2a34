#!/usr/bin/env python3
"""Decrypts what the client sent, with python's own cryptography package.

  pairing_decrypt.py aes KEYHEX FILE      AES-CBC, the IV block first (the IV encrypted alone,
                                          ECB), then the PKCS#7-padded data; prints it as hex
  pairing_decrypt.py rsa PEMFILE FILE     RSA-OAEP (SHA-1), one block per modulus size; prints hex
"""
import sys

from cryptography.hazmat.primitives import hashes, padding, serialization
from cryptography.hazmat.primitives.asymmetric import padding as asym
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def aes(key, data):
    if len(data) < 32 or len(data) % 16:
        raise SystemExit("bad length")
    ecb = Cipher(algorithms.AES(key), modes.ECB()).decryptor()
    iv = ecb.update(data[:16]) + ecb.finalize()
    cbc = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    padded = cbc.update(data[16:]) + cbc.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()


def rsa(pem, data):
    key = serialization.load_pem_private_key(pem, password=None)
    size = key.key_size // 8
    oaep = asym.OAEP(mgf=asym.MGF1(algorithm=hashes.SHA1()), algorithm=hashes.SHA1(), label=None)
    return b"".join(key.decrypt(data[i:i + size], oaep) for i in range(0, len(data), size))


def main():
    kind, key, path = sys.argv[1:4]
    data = open(path, "rb").read()
    if kind == "aes":
        out = aes(bytes.fromhex(open(key).read().strip()), data)
    else:
        out = rsa(open(key, "rb").read(), data)
    print(out.hex())


main()
