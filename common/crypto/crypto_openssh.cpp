// Ed25519 keys in OpenSSH's text forms: the unencrypted "openssh-key-v1" private key file and the
// "ssh-ed25519 <Base64> [comment]" public key line.
#include <cstdio>
#include <cstring>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "kbase/dbg.h"
#include "kutil/utlbuffer.h"

namespace {

const char k_szPrivateKeyLabel[] = "OPENSSH PRIVATE KEY";
const char k_szKeyType[] = "ssh-ed25519";
const uint8 k_rgubMagic[15] = { 'o', 'p', 'e', 'n', 's', 's', 'h', '-', 'k', 'e', 'y', '-', 'v', '1', 0 };
// The two equal check words of the private section.
const uint32 k_unCheckValue = 0x4B4C7635;

void PutUint32BE(CUtlBuffer &buf, uint32 un)
{
    uint8 rgub[4] = { uint8(un >> 24), uint8(un >> 16), uint8(un >> 8), uint8(un) };
    buf.Put(rgub, 4);
}

void PutSSHString(CUtlBuffer &buf, const void *pData, uint32 cub)
{
    PutUint32BE(buf, cub);
    if (cub)
        buf.Put(pData, static_cast<int>(cub));
}

bool GetUint32BE(CUtlBuffer &buf, uint32 *pun)
{
    uint8 rgub[4];
    if (!buf.Get(rgub, 4))
        return false;
    *pun = (uint32(rgub[0]) << 24) | (uint32(rgub[1]) << 16) | (uint32(rgub[2]) << 8) | rgub[3];
    return true;
}

// The 51-byte public key blob: string "ssh-ed25519", string of the 32 key bytes.
void PutPublicBlob(CUtlBuffer &buf, const uint8 *pubPublic)
{
    PutSSHString(buf, k_szKeyType, sizeof(k_szKeyType) - 1);
    PutSSHString(buf, pubPublic, 32);
}

bool ReadPublicBlob(CUtlBuffer &buf, uint8 *pubPublic)
{
    uint8 rgubType[sizeof(k_szKeyType) - 1];
    return ReadSSHFixedString(buf, rgubType, sizeof(rgubType)) && memcmp(rgubType, k_szKeyType, sizeof(rgubType)) == 0 &&
           ReadSSHFixedString(buf, pubPublic, 32);
}

} // namespace

void PatchSSHLengthPrefix(CUtlBuffer &buf, int nOffset)
{
    int nBytesWritten = buf.TellPut() - nOffset - 4;
    Assert(nBytesWritten >= 0);
    if (nBytesWritten < 0 || nOffset < 0)
        return;
    uint8 *pub = static_cast<uint8 *>(buf.Base()) + nOffset;
    uint32 un = static_cast<uint32>(nBytesWritten);
    pub[0] = uint8(un >> 24);
    pub[1] = uint8(un >> 16);
    pub[2] = uint8(un >> 8);
    pub[3] = uint8(un);
}

bool ReadSSHFixedString(CUtlBuffer &buf, void *pOut, uint32 cubExpected)
{
    uint32 cub = 0;
    if (!GetUint32BE(buf, &cub) || cub != cubExpected || cub > 0x7FFFFFFF)
        return false;
    return cub == 0 || buf.Get(pOut, static_cast<int>(cub));
}

void SecureDestroyBuffer(CUtlBuffer &buf)
{
    if (buf.Base() && buf.Size() > 0)
        KCryptoWipe(buf.Base(), static_cast<size_t>(buf.Size()));
    buf.Purge();
}

bool CECSigningPrivateKey::WriteOpenSSHPrivateKeyText(char *pchText, uint32 cbText, uint32 *pcbNeeded) const
{
    if (!IsValid())
        return false;
    uint8 rgubSeed[32];
    AssertMsg(GetRawData(nullptr) == 32, "GetRawData( privateKey ) == 32");
    if (GetRawData(nullptr) != 32)
        return false;
    GetRawData(rgubSeed);

    // Grown once, up front: the buffer never reallocates and so leaves no copy behind.
    CUtlBuffer buf(0, 2048);
    buf.Put(k_rgubMagic, sizeof(k_rgubMagic));
    PutSSHString(buf, "none", 4);
    PutSSHString(buf, "none", 4);
    PutSSHString(buf, nullptr, 0);
    PutUint32BE(buf, 1);

    int nOffsetPublic = buf.TellPut();
    PutUint32BE(buf, 0);
    PutPublicBlob(buf, m_ubPublicKey);
    PatchSSHLengthPrefix(buf, nOffsetPublic);

    int nOffsetPrivate = buf.TellPut();
    PutUint32BE(buf, 0);
    int nSectionStart = buf.TellPut();
    PutUint32BE(buf, k_unCheckValue);
    PutUint32BE(buf, k_unCheckValue);
    PutPublicBlob(buf, m_ubPublicKey);
    PutUint32BE(buf, 64);
    buf.Put(rgubSeed, 32);
    buf.Put(m_ubPublicKey, 32);
    KCryptoWipe(rgubSeed, sizeof(rgubSeed));
    // OpenSSH's reader wants a comment and the private section padded to its 8-byte cipher
    // block (1, 2, 3, ...); without them ssh-keygen refuses the file.
    PutSSHString(buf, nullptr, 0);
    for (uint8 ubPad = 1; (buf.TellPut() - nSectionStart) % 8 != 0; ++ubPad)
        buf.Put(&ubPad, 1);
    PatchSSHLengthPrefix(buf, nOffsetPrivate);

    bool bResult = buf.IsValid() &&
                   KCryptoWritePEM(pchText, cbText, pcbNeeded, buf.Base(), static_cast<uint32>(buf.TellPut()),
                                   k_szPrivateKeyLabel, "\n");
    SecureDestroyBuffer(buf);
    return bResult;
}

bool CECSigningPrivateKey::ParseOpenSSHPrivateKey(const char *pchText, size_t cbText)
{
    Wipe();
    if (!pchText || cbText == 0 || cbText > 0xFFFFFFFFu)
        return false;
    uint32 cchBody = static_cast<uint32>(cbText);
    const char *pchBody = CCrypto::LocatePEMBody(pchText, &cchBody, k_szPrivateKeyLabel);
    CUtlBuffer buf;
    if (!pchBody || !DecodeBase64ToBuffer(pchBody, cchBody, buf)) {
        SecureDestroyBuffer(buf);
        return false;
    }

    bool bResult = false;
    do {
        uint8 rgubMagic[sizeof(k_rgubMagic)];
        if (!buf.Get(rgubMagic, sizeof(rgubMagic)) || memcmp(rgubMagic, k_rgubMagic, sizeof(rgubMagic)) != 0)
            break;
        static const uint8 k_rgubNoCipher[20] = { 0, 0, 0, 4, 'n', 'o', 'n', 'e', 0, 0, 0, 4, 'n', 'o', 'n', 'e', 0, 0, 0, 0 };
        uint8 rgubCipher[20];
        if (!buf.Get(rgubCipher, sizeof(rgubCipher)) || memcmp(rgubCipher, k_rgubNoCipher, sizeof(rgubCipher)) != 0) {
            AssertMsg(false, "Tried to use encrypted OpenSSH private key");
            break;
        }
        uint32 cKeys = 0;
        if (!GetUint32BE(buf, &cKeys) || cKeys != 1)
            break;
        uint8 rgubPublicA[32];
        uint32 cubBlob = 0;
        if (!GetUint32BE(buf, &cubBlob) || cubBlob != 51 || !ReadPublicBlob(buf, rgubPublicA))
            break;
        uint32 cubSection = 0;
        if (!GetUint32BE(buf, &cubSection) || cubSection > static_cast<uint32>(buf.GetBytesRemaining()))
            break;
        uint32 unCheck1 = 0, unCheck2 = 0;
        if (!GetUint32BE(buf, &unCheck1) || !GetUint32BE(buf, &unCheck2) || unCheck1 != unCheck2)
            break;
        uint8 rgubPublicInner[32];
        if (!ReadPublicBlob(buf, rgubPublicInner) || memcmp(rgubPublicInner, rgubPublicA, 32) != 0)
            break;
        uint8 rgubPrivate[64];
        if (!ReadSSHFixedString(buf, rgubPrivate, 64)) {
            KCryptoWipe(rgubPrivate, sizeof(rgubPrivate));
            break;
        }
        bool bTailMatches = memcmp(rgubPrivate + 32, rgubPublicA, 32) == 0;
        bool bStored = bTailMatches && SetRawDataAndWipeInput(rgubPrivate, 32);
        KCryptoWipe(rgubPrivate, sizeof(rgubPrivate));
        if (!bStored)
            break;
        if (memcmp(m_ubPublicKey, rgubPublicA, 32) != 0) {
            AssertMsg(false, "Ed25519 key public doesn't match private!");
            Wipe();
            break;
        }
        bResult = true;
    } while (false);

    if (!bResult)
        Wipe();
    SecureDestroyBuffer(buf);
    return bResult;
}

bool CECSigningPrivateKey::LoadFromBuffer(void *pBuffer, size_t cbBuffer)
{
    bool bResult = ParseOpenSSHPrivateKey(static_cast<const char *>(pBuffer), cbBuffer);
    KCryptoWipe(pBuffer, cbBuffer);
    return bResult;
}

bool CECSigningPublicKey::WriteOpenSSHPublicKeyText(char *pchText, uint32 cbText, uint32 *pcbNeeded,
                                                    const char *pszComment) const
{
    if (!IsValid())
        return false;
    AssertMsg(GetRawData(nullptr) == 32, "GetRawData( publicKey ) == 32");
    if (GetRawData(nullptr) != 32)
        return false;
    uint8 rgubBlob[51];
    {
        CUtlBuffer buf(0, 64);
        PutPublicBlob(buf, m_pData);
        if (!buf.IsValid() || buf.TellPut() != 51)
            return false;
        memcpy(rgubBlob, buf.Base(), sizeof(rgubBlob));
    }
    uint64 cchComment = pszComment ? strlen(pszComment) : 0;
    uint64 cbSize = static_cast<uint64>(CCrypto::Base64EncodedSize(sizeof(rgubBlob), "")) + 13 +
                    (cchComment > 0 ? cchComment + 1 : 0);
    if (cbSize > 0xFFFFFFFFull)
        return false;
    if (pcbNeeded)
        *pcbNeeded = static_cast<uint32>(cbSize);
    if (!pchText)
        return true;
    if (cbText < cbSize)
        return false;
    memcpy(pchText, "ssh-ed25519 ", 12);
    uint32 cchBase64 = cbText - 12;
    if (!CCrypto::Base64Encode(rgubBlob, sizeof(rgubBlob), pchText + 12, &cchBase64, nullptr))
        return false;
    size_t ich = 12 + cchBase64;
    if (pszComment) {
        pchText[ich++] = ' ';
        memcpy(pchText + ich, pszComment, cchComment);
        ich += cchComment;
    }
    pchText[ich] = '\0';
    if (pcbNeeded)
        *pcbNeeded = static_cast<uint32>(ich + 1);
    return true;
}

bool CECSigningPublicKey::ParseSSHPublicKeyText(const char *pchText, size_t cbText)
{
    Wipe();
    if (!pchText || cbText == 0 || cbText > 0x7FFFFFF0)
        return false;
    CKCryptoSecureBuffer text;
    if (!text.Alloc(cbText + 1))
        return false;
    memcpy(text.Base(), pchText, cbText);
    text.Base()[cbText] = 0;
    const char *psz = reinterpret_cast<const char *>(text.Base());

    int nStart = -1, nEnd = -1;
    if (sscanf(psz, "ssh-ed25519 %nAAAA%*s%n", &nStart, &nEnd) < 0 || nStart < 0 || nEnd <= nStart)
        return false;

    CUtlBuffer buf;
    bool bResult = false;
    if (DecodeBase64ToBuffer(psz + nStart, static_cast<uint32>(nEnd - nStart), buf)) {
        uint8 rgubKey[32];
        if (ReadPublicBlob(buf, rgubKey))
            bResult = SetRawDataAndWipeInput(rgubKey, 32);
        KCryptoWipe(rgubKey, sizeof(rgubKey));
    }
    SecureDestroyBuffer(buf);
    return bResult;
}

bool CECSigningPublicKey::LoadFromBuffer(void *pBuffer, size_t cbBuffer)
{
    bool bResult = ParseSSHPublicKeyText(static_cast<const char *>(pBuffer), cbBuffer);
    KCryptoWipe(pBuffer, cbBuffer);
    return bResult;
}
