// OpenSSL set-up (wiping memory hooks, library initialisation, random method), the program's
// cryptographic random numbers and SipHash-2-4.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include "common/crypto/crypto.h"
#include "common/crypto/opensslwrapper.h"
#include "kbase/dbg.h"
#include "kbase/threadsync.h"
#include "kbase/urandom.h"

static volatile int32 s_nInitRefCount = 0;
static volatile int32 s_nInitOnceState = 0;
static CThreadMutex **s_ppLockTable = nullptr;
static int s_nExDataIndexContext = -1;
static int s_nExDataIndexConnection = -1;
static volatile int64 s_cubOpenSSLAllocated = 0;
static volatile int64 s_cRandBytesCalls = 0;
static bool s_bMemoryHooksInstalled = false;

static RAND_METHOD s_RandMethod = {
    nullptr,                  // seed
    OpenSSLWrapper_RandBytes, // bytes
    nullptr,                  // cleanup
    nullptr,                  // add
    OpenSSLWrapper_RandBytes, // pseudo-random bytes
    OpenSSLWrapper_RandStatus,
};

// Zeroes a block through a volatile pointer so the compiler cannot drop the stores before free.
static void WipeBlock(void *pBlock, size_t cub)
{
    if (cub)
        OPENSSL_cleanse(pBlock, cub);
}

void *OpenSSLWrapper_Malloc(size_t cubSize, const char *, int)
{
    void *pBlock = malloc(cubSize);
    if (pBlock)
        AtomicAdd64(&s_cubOpenSSLAllocated, static_cast<int64>(malloc_usable_size(pBlock)));
    return pBlock;
}

void *OpenSSLWrapper_Realloc(void *pOld, size_t cubSize, const char *, int)
{
    if (cubSize == 0) {
        if (!pOld)
            return nullptr;
        size_t cubOld = malloc_usable_size(pOld);
        AtomicAdd64(&s_cubOpenSSLAllocated, -static_cast<int64>(cubOld));
        WipeBlock(pOld, cubOld);
        free(pOld);
        return nullptr;
    }

    // Never resized in place: the old contents would otherwise stay behind unwiped.
    void *pNew = malloc(cubSize);
    if (!pNew)
        return nullptr;
    if (pOld) {
        size_t cubOld = malloc_usable_size(pOld);
        AtomicAdd64(&s_cubOpenSSLAllocated, -static_cast<int64>(cubOld));
        memcpy(pNew, pOld, cubOld < cubSize ? cubOld : cubSize);
        WipeBlock(pOld, cubOld);
        free(pOld);
    }
    AtomicAdd64(&s_cubOpenSSLAllocated, static_cast<int64>(malloc_usable_size(pNew)));
    return pNew;
}

void OpenSSLWrapper_Free(void *pBlock, const char *, int)
{
    if (!pBlock)
        return;
    size_t cub = malloc_usable_size(pBlock);
    AtomicAdd64(&s_cubOpenSSLAllocated, -static_cast<int64>(cub));
    WipeBlock(pBlock, cub);
    free(pBlock);
}

int OpenSSLWrapper_RandBytes(unsigned char *pubBuffer, int nBytes)
{
    AtomicIncrement64(&s_cRandBytesCalls);
    if (pubBuffer && nBytes > 0)
        ReadURandomBytes(pubBuffer, static_cast<size_t>(nBytes));
    return 1;
}

int OpenSSLWrapper_RandStatus()
{
    return 1;
}

void OpenSSLWrapper_ReportErrors(const char *)
{
}

void OpenSSLWrapper_InitOnce()
{
    if (AtomicIncrement32(&s_nInitRefCount) != 1)
        return;

    // Refused once OpenSSL has allocated anything: then freed OpenSSL memory is not wiped. That
    // is a start-up ordering fault, reported here.
    s_bMemoryHooksInstalled =
        CRYPTO_set_mem_functions(OpenSSLWrapper_Malloc, OpenSSLWrapper_Realloc, OpenSSLWrapper_Free) == 1;
    AssertMsg(s_bMemoryHooksInstalled,
              "OpenSSL was used before the crypto set-up; freed OpenSSL memory will not be wiped");

    OPENSSL_init_ssl(0, nullptr);
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    ERR_load_BIO_strings();

    s_ppLockTable = new CThreadMutex *[1];
    s_ppLockTable[0] = new CThreadMutex;

    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);

    s_nExDataIndexContext =
        CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, const_cast<char *>("COpenSSLContext"), nullptr, nullptr, nullptr);
    s_nExDataIndexConnection =
        CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, const_cast<char *>("COpenSSLConnection"), nullptr, nullptr, nullptr);

    RAND_set_rand_method(&s_RandMethod);
    if (RAND_status() != 1)
        AssertMsg(false, "OpenSSL random number system reports not enough entropy");
}

void OpenSSLWrapper_Shutdown()
{
    if (AtomicDecrement32(&s_nInitRefCount) != 0)
        return;
    if (s_ppLockTable) {
        delete s_ppLockTable[0];
        delete[] s_ppLockTable;
        s_ppLockTable = nullptr;
    }
}

void OpenSSLWrapper_Init()
{
    // Fast path once the set-up is done: one load.
    if (__atomic_load_n(&s_nInitOnceState, __ATOMIC_ACQUIRE) == 1)
        return;
    if (BOneTimeInitBegin(&s_nInitOnceState)) {
        OpenSSLWrapper_InitOnce();
        atexit(OpenSSLWrapper_Shutdown);
        OneTimeInitEnd(&s_nInitOnceState);
    }
}

int64 OpenSSLWrapper_GetAllocatedBytes()
{
    return __atomic_load_n(&s_cubOpenSSLAllocated, __ATOMIC_SEQ_CST);
}

bool OpenSSLWrapper_BMemoryHooksInstalled()
{
    return s_bMemoryHooksInstalled;
}

uint64 OpenSSLWrapper_GetRandBytesCalls()
{
    return static_cast<uint64>(__atomic_load_n(&s_cRandBytesCalls, __ATOMIC_SEQ_CST));
}

int OpenSSLWrapper_GetExDataIndexContext()
{
    return s_nExDataIndexContext;
}

int OpenSSLWrapper_GetExDataIndexConnection()
{
    return s_nExDataIndexConnection;
}

// ---------------------------------------------------------------------------------------------

void CCrypto::Init()
{
    OpenSSLWrapper_Init();
}

void CCrypto::FillRandomBytes(void *pubDest, uint64 cubDest)
{
    if (!pubDest || cubDest == 0)
        return;
    ReadURandomBytes(pubDest, static_cast<size_t>(cubDest));
}

void CCrypto::FillRandomUint64(uint64 *pValue)
{
    FillRandomBytes(pValue, sizeof(*pValue));
}

void CCrypto::GenerateRandomString(char *pchBuffer, int32 cchBuffer)
{
    static const char k_rgchAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!pchBuffer || cchBuffer <= 0)
        return;
    int32 cchText = cchBuffer - 1;
    if (cchText > 0) {
        FillRandomBytes(pchBuffer, static_cast<uint64>(cchText));
        for (int32 i = 0; i < cchText; ++i)
            pchBuffer[i] = k_rgchAlphabet[static_cast<uint8>(pchBuffer[i]) & 0x3F];
    }
    pchBuffer[cchText] = '\0';
}

uint64 CCrypto::GenerateRandomNumber(uint64 uMax)
{
    if (uMax == 0)
        return 0;
    uint64 r;
    if (uMax == ~0ull) {
        FillRandomUint64(&r);
        return r;
    }
    int iGenerateRandomNumberRetry = 0;
    for (;;) {
        FillRandomUint64(&r);
        uint64 rem = r % (uMax + 1);
        // Accept when r lies in the last whole multiple of (max + 1): no modulo bias.
        if (r - rem <= ~0ull - uMax)
            return rem;
        if (iGenerateRandomNumberRetry++ > 299)
            Assert(iGenerateRandomNumberRetry < 300);
    }
}

static inline uint64 RotL64(uint64 x, int b)
{
    return (x << b) | (x >> (64 - b));
}

static inline uint64 LoadLE64(const uint8 *p)
{
    uint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

uint64 CCrypto::SipHash24(const void *pData, uint64 cubData, const uint8 *pubKey16)
{
    const uint8 *pub = static_cast<const uint8 *>(pData);
    uint64 k0 = LoadLE64(pubKey16);
    uint64 k1 = LoadLE64(pubKey16 + 8);
    uint64 v0 = k0 ^ 0x736f6d6570736575ull;
    uint64 v1 = k1 ^ 0x646f72616e646f6dull;
    uint64 v2 = k0 ^ 0x6c7967656e657261ull;
    uint64 v3 = k1 ^ 0x7465646279746573ull;

    auto SipRound = [&]() {
        v0 += v1; v1 = RotL64(v1, 13); v1 ^= v0; v0 = RotL64(v0, 32);
        v2 += v3; v3 = RotL64(v3, 16); v3 ^= v2;
        v0 += v3; v3 = RotL64(v3, 21); v3 ^= v0;
        v2 += v1; v1 = RotL64(v1, 17); v1 ^= v2; v2 = RotL64(v2, 32);
    };

    uint64 cBlocks = cubData / 8;
    for (uint64 i = 0; i < cBlocks; ++i) {
        uint64 m = LoadLE64(pub + i * 8);
        v3 ^= m;
        SipRound();
        SipRound();
        v0 ^= m;
    }

    uint64 b = static_cast<uint64>(cubData & 0xFF) << 56;
    const uint8 *pubTail = pub + cBlocks * 8;
    for (uint64 i = 0; i < (cubData & 7); ++i)
        b |= static_cast<uint64>(pubTail[i]) << (8 * i);
    v3 ^= b;
    SipRound();
    SipRound();
    v0 ^= b;

    v2 ^= 0xFF;
    SipRound();
    SipRound();
    SipRound();
    SipRound();
    return v0 ^ v1 ^ v2 ^ v3;
}
