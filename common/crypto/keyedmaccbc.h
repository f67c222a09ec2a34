// Per-key state for the per-message work of a keyed channel: HMAC-MD5 with its key pads hashed
// once, and AES-CBC with one context per direction keyed once. After BSetKey a message costs
// only its own blocks: no key schedule, no pad hashing, no allocation, no algorithm look-up.
//
// The key material lives in OpenSSL contexts (freed through the wiping memory hooks) and in
// hash states of ours that are wiped when the key changes or the object dies; per-message copies
// of those states live on the stack and are wiped before returning.
#pragma once

#include <cstddef>
#include <memory>

#include "kbase/ktypes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// HMAC-MD5 (RFC 2104) under one key. Compute is const and may run on several threads at once.
class CKeyedHMACMD5
{
public:
    CKeyedHMACMD5();
    ~CKeyedHMACMD5();
    CKeyedHMACMD5(const CKeyedHMACMD5 &) = delete;
    CKeyedHMACMD5 &operator=(const CKeyedHMACMD5 &) = delete;

    // Hashes the key's inner and outer pads (a key over 64 bytes is hashed first, as RFC 2104
    // says). False for an empty key, which leaves the object without a key.
    bool BSetKey(const uint8 *pubKey, uint32 cubKey);
    void Clear();
    bool BHasKey() const { return m_bKeyed; }

    // The 16-byte MAC of the bytes (cub may be 0). False without a key.
    bool BCompute(const uint8 *pubData, size_t cubData, uint8 *pOut16) const;

private:
    struct State;
    std::unique_ptr<State> m_pState;
    bool m_bKeyed = false;
};

// AES-CBC (16, 24 or 32-byte key) with PKCS#7 padding, in place, one context per direction.
// Each direction serves one caller at a time; the two directions are independent.
//
// A context is keyed once and never re-initialised: it carries the chain value of its last
// block into the next message, so the first block of a message is adjusted by (IV ^ carried
// chain value), which gives exactly the CBC of that message under its own IV.
class CKeyedAESCBC
{
public:
    CKeyedAESCBC() = default;
    ~CKeyedAESCBC();
    CKeyedAESCBC(const CKeyedAESCBC &) = delete;
    CKeyedAESCBC &operator=(const CKeyedAESCBC &) = delete;

    // False (no key kept) for another key length or when OpenSSL refuses.
    bool BSetKey(const uint8 *pubKey, uint32 cubKey);
    void Clear();
    bool BHasKey() const { return m_pEncrypt != nullptr; }

    // Size of the ciphertext of cub bytes: the next whole block above cub; never fails.
    static uint32 GetPaddedSize(uint32 cub) { return (cub & ~15u) + 16; }

    // Pads and encrypts the first cub bytes of pBuf (which holds GetPaddedSize(cub) bytes)
    // with the 16-byte IV. False without a key, for null pointers or a size over 2 GiB (nothing
    // written), or when the cipher fails (the buffer then undefined).
    bool BEncryptInPlace(const uint8 *pIV, uint8 *pBuf, uint32 cub);
    // Decrypts cub bytes (a non-zero multiple of 16) of pBuf and checks the padding in time that
    // does not depend on it; *pcubPlain gets the size without the padding. False, with the
    // buffer's bytes undefined, on a bad size or padding.
    bool BDecryptInPlace(const uint8 *pIV, uint8 *pBuf, uint32 cub, uint32 *pcubPlain);

private:
    // One pass over whole blocks in place. False when the cipher fails: the chain is then set back
    // to zero and the buffer is undefined.
    bool BRun(EVP_CIPHER_CTX *pCtx, uint8 *pChain, uint8 *pBuf, uint32 cub);

    EVP_CIPHER_CTX *m_pEncrypt = nullptr;
    EVP_CIPHER_CTX *m_pDecrypt = nullptr;
    // The chain value each context carries: its last ciphertext block (public bytes).
    uint8 m_rgubEncryptChain[16] = {};
    uint8 m_rgubDecryptChain[16] = {};
};
