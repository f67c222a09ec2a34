// The crypto layer's hot paths beside the same work done with plain OpenSSL EVP calls in the
// same run: AES-CBC encrypt+decrypt and HMAC-MD5 on 1200-byte messages and 64 KiB buffers,
// AES-GCM encrypt+decrypt on 1200-byte packets.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include "common/crypto/crypto.h"

namespace {

const uint8 k_rgubKey[32] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                              17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 };
const uint8 k_rgubIV[16] = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6 };

std::vector<uint8> Message(size_t cub)
{
    std::vector<uint8> v(cub);
    for (size_t i = 0; i < cub; ++i)
        v[i] = static_cast<uint8>(i * 13 + 1);
    return v;
}

void BM_AESCBC_Ours(benchmark::State &state)
{
    CCrypto::Init();
    std::vector<uint8> plain = Message(static_cast<size_t>(state.range(0)));
    std::vector<uint8> ct(plain.size() + 16), back(plain.size() + 16);
    for (auto _ : state) {
        uint32 cubCt = static_cast<uint32>(ct.size());
        CCrypto::AESCBCEncryptWithIVNoPrefix(plain.data(), static_cast<uint32>(plain.size()), k_rgubIV, 16, ct.data(), &cubCt,
                                             k_rgubKey, 16);
        uint32 cubBack = static_cast<uint32>(back.size());
        bool bOK = CCrypto::AESCBCDecryptWithIV(ct.data(), cubCt, k_rgubIV, 16, back.data(), &cubBack, k_rgubKey, 16, true);
        benchmark::DoNotOptimize(bOK);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}

void BM_AESCBC_PlainEVP(benchmark::State &state)
{
    CCrypto::Init();
    std::vector<uint8> plain = Message(static_cast<size_t>(state.range(0)));
    std::vector<uint8> ct(plain.size() + 16), back(plain.size() + 16);
    for (auto _ : state) {
        int n = 0, nFinal = 0;
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, k_rgubKey, k_rgubIV);
        EVP_EncryptUpdate(ctx, ct.data(), &n, plain.data(), static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(ctx, ct.data() + n, &nFinal);
        EVP_CIPHER_CTX_free(ctx);
        int cubCt = n + nFinal;
        ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, k_rgubKey, k_rgubIV);
        EVP_DecryptUpdate(ctx, back.data(), &n, ct.data(), cubCt);
        int bOK = EVP_DecryptFinal_ex(ctx, back.data() + n, &nFinal);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(bOK);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}

void BM_HMACMD5_Ours(benchmark::State &state)
{
    CCrypto::Init();
    std::vector<uint8> msg = Message(static_cast<size_t>(state.range(0)));
    uint8 rgubTag[16];
    for (auto _ : state) {
        bool bOK = CCrypto::HMACMD5(msg.data(), msg.size(), k_rgubKey, 32, rgubTag);
        benchmark::DoNotOptimize(bOK);
        benchmark::DoNotOptimize(rgubTag);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HMACMD5_PlainEVP(benchmark::State &state)
{
    CCrypto::Init();
    std::vector<uint8> msg = Message(static_cast<size_t>(state.range(0)));
    uint8 rgubTag[16];
    EVP_MAC *pMac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    char szDigest[] = "MD5";
    OSSL_PARAM params[] = { OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, szDigest, 0), OSSL_PARAM_construct_end() };
    for (auto _ : state) {
        EVP_MAC_CTX *ctx = EVP_MAC_CTX_new(pMac);
        size_t cub = 0;
        EVP_MAC_init(ctx, k_rgubKey, 32, params);
        EVP_MAC_update(ctx, msg.data(), msg.size());
        int bOK = EVP_MAC_final(ctx, rgubTag, &cub, sizeof(rgubTag));
        EVP_MAC_CTX_free(ctx);
        benchmark::DoNotOptimize(bOK);
        benchmark::DoNotOptimize(rgubTag);
    }
    EVP_MAC_free(pMac);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_AESGCM_Ours(benchmark::State &state)
{
    CCrypto::Init();
    std::vector<uint8> plain = Message(1200), ct(1216), back(1216);
    const uint8 rgubAAD[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    AES_GCM_EncryptContext enc;
    AES_GCM_DecryptContext dec;
    enc.InitCipher(k_rgubKey, 32, 12, 16, true);
    dec.InitCipher(k_rgubKey, 32, 12, 16, false);
    for (auto _ : state) {
        uint32 cubCt = static_cast<uint32>(ct.size());
        enc.Encrypt(plain.data(), 1200, k_rgubIV, ct.data(), &cubCt, rgubAAD, sizeof(rgubAAD));
        uint32 cubBack = static_cast<uint32>(back.size());
        bool bOK = dec.Decrypt(ct.data(), cubCt, k_rgubIV, back.data(), &cubBack, rgubAAD, sizeof(rgubAAD));
        benchmark::DoNotOptimize(bOK);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1200 * 2);
}

void BM_AESGCM_PlainEVP(benchmark::State &state)
{
    CCrypto::Init();
    std::vector<uint8> plain = Message(1200), ct(1216), back(1216);
    const uint8 rgubAAD[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    EVP_CIPHER_CTX *enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX *dec = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(enc, EVP_aes_256_gcm(), nullptr, k_rgubKey, nullptr);
    EVP_DecryptInit_ex(dec, EVP_aes_256_gcm(), nullptr, k_rgubKey, nullptr);
    for (auto _ : state) {
        int n = 0;
        EVP_EncryptInit_ex(enc, nullptr, nullptr, nullptr, k_rgubIV);
        EVP_EncryptUpdate(enc, nullptr, &n, rgubAAD, sizeof(rgubAAD));
        EVP_EncryptUpdate(enc, ct.data(), &n, plain.data(), 1200);
        EVP_EncryptFinal_ex(enc, ct.data() + n, &n);
        EVP_CIPHER_CTX_ctrl(enc, EVP_CTRL_GCM_GET_TAG, 16, ct.data() + 1200);
        EVP_DecryptInit_ex(dec, nullptr, nullptr, nullptr, k_rgubIV);
        EVP_DecryptUpdate(dec, nullptr, &n, rgubAAD, sizeof(rgubAAD));
        EVP_DecryptUpdate(dec, back.data(), &n, ct.data(), 1200);
        EVP_CIPHER_CTX_ctrl(dec, EVP_CTRL_GCM_SET_TAG, 16, ct.data() + 1200);
        int bOK = EVP_DecryptFinal_ex(dec, back.data() + n, &n);
        benchmark::DoNotOptimize(bOK);
    }
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1200 * 2);
}

} // namespace

BENCHMARK(BM_AESCBC_Ours)->Arg(1200)->Arg(65536);
BENCHMARK(BM_AESCBC_PlainEVP)->Arg(1200)->Arg(65536);
BENCHMARK(BM_HMACMD5_Ours)->Arg(1200)->Arg(65536);
BENCHMARK(BM_HMACMD5_PlainEVP)->Arg(1200)->Arg(65536);
BENCHMARK(BM_AESGCM_Ours);
BENCHMARK(BM_AESGCM_PlainEVP);
