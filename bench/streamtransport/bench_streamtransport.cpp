// Stream transport benchmarks: message encryption against the bare primitives it is built on,
// datagrams through the direct-UDP transport, and one service pass of the socket manager.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "common/crypto/crypto.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

namespace
{
const uint8 k_rgKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

// BEncrypt then BDecrypt of one control message of the given size, framing included.
void BM_FrameEncryptDecrypt(benchmark::State &state)
{
    const int32 n = (int32)state.range(0);
    std::vector<uint8> msg(n, 0x5a);
    uint64 nSequence = 0;
    // Keyed once, as the session's crypto object keys it when the session key is set.
    CStreamFrameKey key;
    if (!key.BSetKey(k_rgKey, 16))
        state.SkipWithError("key refused");
    for (auto _ : state) {
        CStreamFrame frame(1, 80);
        memcpy(frame.AppendPayload(n), msg.data(), n);
        bool bOK = frame.BEncrypt(nSequence, key) && frame.BDecrypt(nSequence, key);
        benchmark::DoNotOptimize(bOK);
        ++nSequence;
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameEncryptDecrypt)->Arg(30)->Arg(1200);

// The same cryptographic work with bare calls: HMAC-MD5 and AES-CBC over (sequence, message)
// one way, AES-CBC and HMAC-MD5 the other, into preallocated buffers.
void BM_BareAESCBCAndHMACMD5(benchmark::State &state)
{
    const uint32 n = (uint32)state.range(0) + 8;
    std::vector<uint8> plain(n, 0x5a), cipher(n + 16), back(n + 16);
    uint8 iv[16], mac[16];
    for (auto _ : state) {
        uint32 cubCipher = (uint32)cipher.size(), cubBack = (uint32)back.size();
        bool bOK = CCrypto::HMACMD5(plain.data(), n, k_rgKey, 16, iv) &&
                   CCrypto::AESCBCEncryptWithIVNoPrefix(plain.data(), n, iv, 16, cipher.data(), &cubCipher, k_rgKey, 16) &&
                   CCrypto::AESCBCDecryptWithIV(cipher.data(), cubCipher, iv, 16, back.data(), &cubBack, k_rgKey, 16, true) &&
                   CCrypto::HMACMD5(back.data(), cubBack, k_rgKey, 16, mac) && memcmp(mac, iv, 16) == 0;
        benchmark::DoNotOptimize(bOK);
    }
    state.SetBytesProcessed(state.iterations() * (n - 8));
}
BENCHMARK(BM_BareAESCBCAndHMACMD5)->Arg(30)->Arg(1200);

// The anchor for the framing: the same work (HMAC-MD5 of sequence and message as the IV,
// AES-CBC with PKCS#7 both ways, HMAC check) on OpenSSL's EVP directly, every context keyed
// once before the loop, nothing allocated per message. Checked against BEncrypt's bytes first.
struct KeyedOnceEVP
{
    KeyedOnceEVP()
    {
        pMac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, (char *)"MD5", 0), OSSL_PARAM_construct_end()};
        pMacCtx = EVP_MAC_CTX_new(pMac);
        EVP_MAC_init(pMacCtx, k_rgKey, 16, params);
        pEnc = EVP_CIPHER_CTX_new();
        pDec = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex2(pEnc, EVP_aes_128_cbc(), k_rgKey, nullptr, nullptr);
        EVP_DecryptInit_ex2(pDec, EVP_aes_128_cbc(), k_rgKey, nullptr, nullptr);
    }
    ~KeyedOnceEVP()
    {
        EVP_CIPHER_CTX_free(pEnc);
        EVP_CIPHER_CTX_free(pDec);
        EVP_MAC_CTX_free(pMacCtx);
        EVP_MAC_free(pMac);
    }
    bool Mac(const uint8 *p, size_t n, uint8 *pOut)
    {
        size_t cb = 0;
        return EVP_MAC_init(pMacCtx, nullptr, 0, nullptr) && EVP_MAC_update(pMacCtx, p, n) && EVP_MAC_final(pMacCtx, pOut, &cb, 16);
    }
    // Returns the ciphertext size, or -1.
    int Encrypt(const uint8 *pPlain, int n, const uint8 *pIV, uint8 *pOut)
    {
        int a = 0, b = 0;
        if (!EVP_EncryptInit_ex2(pEnc, nullptr, nullptr, pIV, nullptr) || !EVP_EncryptUpdate(pEnc, pOut, &a, pPlain, n) ||
            !EVP_EncryptFinal_ex(pEnc, pOut + a, &b))
            return -1;
        return a + b;
    }
    int Decrypt(const uint8 *pCipher, int n, const uint8 *pIV, uint8 *pOut)
    {
        int a = 0, b = 0;
        if (!EVP_DecryptInit_ex2(pDec, nullptr, nullptr, pIV, nullptr) || !EVP_DecryptUpdate(pDec, pOut, &a, pCipher, n) ||
            !EVP_DecryptFinal_ex(pDec, pOut + a, &b))
            return -1;
        return a + b;
    }
    EVP_MAC *pMac;
    EVP_MAC_CTX *pMacCtx;
    EVP_CIPHER_CTX *pEnc, *pDec;
};

void BM_FrameEVPKeyedOnce(benchmark::State &state)
{
    const int n = (int)state.range(0);
    KeyedOnceEVP evp;
    std::vector<uint8> plain(n + 8, 0x5a), cipher(n + 8 + 16), back(n + 8 + 16);
    uint8 iv[16], mac[16];
    uint64 nSequence = 0;
    // Same bytes as the frame code for sequence 0.
    {
        CStreamFrame frame(1, 80);
        memset(frame.AppendPayload(n), 0x5a, n);
        memset(plain.data(), 0, 8);
        int cb = evp.Mac(plain.data(), n + 8, iv) ? evp.Encrypt(plain.data(), n + 8, iv, cipher.data()) : -1;
        if (!frame.BEncrypt(0, k_rgKey, 16) || cb < 0 || frame.GetPayloadSize() != 16 + cb ||
            memcmp(frame.GetPayload(), iv, 16) != 0 || memcmp(frame.GetPayload() + 16, cipher.data(), cb) != 0)
            state.SkipWithError("EVP anchor differs from the frame bytes");
    }
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            plain[i] = (uint8)(nSequence >> (8 * i));
        int cbCipher = evp.Mac(plain.data(), n + 8, iv) ? evp.Encrypt(plain.data(), n + 8, iv, cipher.data()) : -1;
        int cbBack = cbCipher > 0 ? evp.Decrypt(cipher.data(), cbCipher, iv, back.data()) : -1;
        bool bOK = cbBack == n + 8 && evp.Mac(back.data(), cbBack, mac) && memcmp(mac, iv, 16) == 0;
        benchmark::DoNotOptimize(bOK);
        ++nSequence;
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameEVPKeyedOnce)->Arg(30)->Arg(1200);

CStreamTransportUDP *BoundTransport()
{
    CStreamTransportUDP *p = new CStreamTransportUDP;
    p->BInit();
    p->BBindToPort(0);
    return p;
}

// 1200-byte datagrams from one direct-UDP transport to another over loopback, in bursts of 32,
// each burst received whole.
void BM_UDPTransportDatagrams(benchmark::State &state)
{
    CStreamTransportUDP *pA = BoundTransport(), *pB = BoundTransport();
    CStreamPacket *pTx = new CStreamPacket;
    CIPAndPort adr;
    adr.SetIPv4(0x7F000001);
    adr.SetPort(pB->GetBoundPort());
    pTx->SetAddress(adr);
    pTx->SetDataSize(1200);
    memset(pTx->GetData(), 0x11, 1200);
    int64 nDatagrams = 0;
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i)
            pA->SendPacket(pTx);
        for (int nGot = 0; nGot < 32;) {
            CStreamPacket *pRx = nullptr;
            if (pB->ReceivePacket(&pRx) != k_EStreamReceiveResultOK) {
                if (!pB->WaitForPackets(100))
                    break;
                continue;
            }
            pRx->Release();
            ++nGot;
            ++nDatagrams;
        }
    }
    state.counters["datagrams/s"] = benchmark::Counter((double)nDatagrams, benchmark::Counter::kIsRate);
    pTx->Release();
    pA->Release();
    pB->Release();
}
BENCHMARK(BM_UDPTransportDatagrams)->UseRealTime();

struct NullHandler : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *, CStreamPacket *) override {}
    void OnUnconnectedPacket(CStreamConnection *, CStreamPacket *) override {}
};

// One service pass of an unthreaded manager with N datagrams waiting (unconnected channel-0
// packets that reach the connection's handler). With none waiting the pass includes its 2 ms
// wait on the transport.
void BM_ServicePass(benchmark::State &state)
{
    const int nWaiting = (int)state.range(0);
    SetStreamSocketManagerThreaded(false);
    CStreamTransportUDP *pTransport = BoundTransport();
    sockaddr_in adrTo = {};
    adrTo.sin_family = AF_INET;
    adrTo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adrTo.sin_port = htons(pTransport->GetBoundPort());
    NullHandler handler;
    CStreamConnection *pConnection = CreateStreamConnection(pTransport);
    pTransport->Release();
    pConnection->SetConnectionHandler(&handler);
    RunStreamSocketManagerFrame();
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint8 datagram[200] = {};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < nWaiting; ++i)
            sendto(fd, datagram, sizeof(datagram), 0, (sockaddr *)&adrTo, sizeof(adrTo));
        state.ResumeTiming();
        RunStreamSocketManagerFrame();
    }
    close(fd);
    pConnection->Destroy();
    while (RunStreamSocketManagerFrame()) {
    }
}
BENCHMARK(BM_ServicePass)->Arg(0)->Arg(100)->UseRealTime();
} // namespace
