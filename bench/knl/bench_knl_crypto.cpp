// The networking library's crypto and pipe hot paths, each beside its anchor: DecryptDataChunk
// on 1232-byte AES-GCM chunks beside bare EVP AES-256-GCM decryption of the same bytes keyed
// once, and messages through an in-process pipe pair (64 B, 1 KB) beside a std::mutex and
// std::deque hand-over between two threads.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "knl_testconnection.h"

using namespace knltest;

namespace {

constexpr int k_cbChunkPlain = 1232 - 16;
constexpr int k_nChunks = 4096;

// The real handshake between two test connections, the server's wire state live.
class CBenchConnection : public CTestConnection
{
public:
    using CTestConnection::CTestConnection;
    bool BEnsureLocalCrypto(int64 usecNow) override { return CKelvoNetworkConnectionBase::BEnsureLocalCrypto(usecNow); }
    int AllowRemoteUnsignedCert() override { return k_nAllowUnsignedCert_Allow; }
};

struct CryptoPair
{
    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
    CBenchConnection *m_pClient = nullptr, *m_pServer = nullptr;
    std::vector<std::string> m_vecChunks; // chunk i carries packet number i + 2

    CryptoPair()
    {
        m_pSockets = new CTestSockets(&m_utils);
        char err[1024] = {};
        if (!m_pSockets->BInitLowLevelAndRegister(err))
            std::abort();
        KelvoNetworkingGlobalLock lock("bench");
        m_pClient = Make(false);
        m_pServer = Make(true);
        m_pServer->m_unConnectionIDRemote = m_pClient->m_unConnectionIDLocal;
        m_pClient->m_unConnectionIDRemote = m_pServer->m_unConnectionIDLocal;
        if (m_pServer->RecvCryptoHandshake(m_pClient->m_msgSignedCertLocal, m_pClient->m_msgSignedCryptLocal, true, err) ||
            m_pServer->NegotiateCipherAndKeys(true, err) ||
            m_pClient->RecvCryptoHandshake(m_pServer->m_msgSignedCertLocal, m_pServer->m_msgSignedCryptLocal, false, err))
            std::abort();
        m_pServer->SetState(k_EKelvoNetworkingConnectionState_Connecting, GetLocalTimestampUsec());
        std::string plain(k_cbChunkPlain, 'p');
        for (int i = 0; i < k_nChunks; ++i) {
            uint8 iv[12];
            std::memcpy(iv, m_pClient->m_ivSend, 12);
            uint64 low;
            std::memcpy(&low, iv, 8);
            low += uint64(i + 2);
            std::memcpy(iv, &low, 8);
            std::string chunk(k_cbChunkPlain + 16, '\0');
            uint32 cb = uint32(chunk.size());
            m_pClient->m_pEncryptContext->Encrypt(plain.data(), uint32(plain.size()), iv, chunk.data(), &cb, nullptr, 0);
            m_vecChunks.push_back(chunk);
        }
    }
    ~CryptoPair() { m_pSockets->Destroy(); }
    CBenchConnection *Make(bool bIncoming)
    {
        ConnectionScopeLock connLock;
        auto *p = new CBenchConnection(m_pSockets, connLock);
        p->m_bConnectionInitiatedRemotely = bIncoming;
        p->m_identityRemote.SetLocalHost();
        char err[1024] = {};
        if (!p->BInitConnectionCommon(GetLocalTimestampUsec(), 0, nullptr, err))
            std::abort();
        return p;
    }
};

void BM_KnlDecryptDataChunk(benchmark::State &state)
{
    CryptoPair pair;
    KelvoNetworkingGlobalLock lock("bench");
    ConnectionScopeLock connLock(pair.m_pServer->GetLock());
    RecvPacketContext_t ctx;
    int i = 0;
    for (auto _ : state) {
        const std::string &chunk = pair.m_vecChunks[size_t(i)];
        if (!pair.m_pServer->DecryptDataChunk(uint16(i + 2), 1232, chunk.data(), int(chunk.size()), ctx))
            std::abort();
        benchmark::DoNotOptimize(ctx.m_pPlainText);
        i = (i + 1) % k_nChunks;
    }
    state.SetBytesProcessed(int64(state.iterations()) * k_cbChunkPlain);
}
BENCHMARK(BM_KnlDecryptDataChunk);

void BM_AnchorEVPAES256GCMDecrypt(benchmark::State &state)
{
    CryptoPair pair;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, pair.m_pServer->m_keysForTesting.m_keyRecv, nullptr);
    std::vector<uint8> out(1300);
    int i = 0;
    for (auto _ : state) {
        const std::string &chunk = pair.m_vecChunks[size_t(i)];
        uint8 iv[12];
        std::memcpy(iv, pair.m_pServer->m_ivRecv, 12);
        uint64 low;
        std::memcpy(&low, iv, 8);
        low += uint64(i + 2);
        std::memcpy(iv, &low, 8);
        int cb = 0, cbFinal = 0;
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv);
        EVP_DecryptUpdate(ctx, out.data(), &cb, reinterpret_cast<const uint8 *>(chunk.data()), int(chunk.size()) - 16);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char *>(chunk.data() + chunk.size() - 16));
        if (EVP_DecryptFinal_ex(ctx, out.data() + cb, &cbFinal) != 1)
            std::abort();
        benchmark::DoNotOptimize(out.data());
        i = (i + 1) % k_nChunks;
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64(state.iterations()) * k_cbChunkPlain);
}
BENCHMARK(BM_AnchorEVPAES256GCMDecrypt);

// At most this many messages are on their way: the sender waits for the receiver beyond it, in
// the pipe benchmark and its anchor alike.
constexpr int64 k_nMaxInFlight = 1024;

// Messages sent on one thread, received on another; the iteration count is the message count.
void BM_KnlPipePairMessages(benchmark::State &state)
{
    CTestNetworkingUtils utils;
    auto *pSockets = new CTestSockets(&utils);
    char err[1024] = {};
    if (!pSockets->BInitLowLevelAndRegister(err))
        std::abort();
    HKelvoNetConnection hSend = 0, hRecv = 0;
    if (!pSockets->CreateSocketPair(&hSend, &hRecv, false, nullptr, nullptr))
        std::abort();
    const std::string payload(size_t(state.range(0)), 'm');
    std::atomic<int64> nSent{0};
    std::atomic<bool> bDone{false};
    std::atomic<int64> nReceived{0};
    std::thread receiver([&] {
        KelvoNetworkingMessage_t *msgs[64];
        for (;;) {
            const int n = pSockets->ReceiveMessagesOnConnection(hRecv, msgs, 64);
            for (int i = 0; i < n; ++i)
                msgs[i]->Release();
            nReceived.fetch_add(n > 0 ? n : 0);
            if (n <= 0) {
                if (bDone.load() && nReceived >= nSent.load())
                    return;
                std::this_thread::yield();
            }
        }
    });
    for (auto _ : state) {
        while (nSent.load(std::memory_order_relaxed) - nReceived.load(std::memory_order_relaxed) > k_nMaxInFlight)
            std::this_thread::yield();
        if (pSockets->SendMessageToConnection(hSend, payload.data(), uint32(payload.size()), k_nKelvoNetworkingSend_Reliable,
                                              nullptr) != k_EResultOK)
            std::abort();
        nSent.fetch_add(1, std::memory_order_relaxed);
    }
    bDone = true;
    receiver.join();
    state.SetItemsProcessed(state.iterations());
    pSockets->Destroy();
}
BENCHMARK(BM_KnlPipePairMessages)->Arg(64)->Arg(1024)->UseRealTime();

void BM_AnchorMutexDequeHandOver(benchmark::State &state)
{
    std::mutex mutex;
    std::deque<std::vector<char>> queue;
    const std::vector<char> payload(size_t(state.range(0)), 'm');
    std::atomic<int64> nSent{0};
    std::atomic<bool> bDone{false};
    std::atomic<int64> nReceived{0};
    std::thread receiver([&] {
        for (;;) {
            std::deque<std::vector<char>> batch;
            {
                std::lock_guard<std::mutex> lock(mutex);
                while (!queue.empty() && batch.size() < 64) {
                    batch.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
            }
            nReceived.fetch_add(int64(batch.size()));
            if (batch.empty()) {
                if (bDone.load() && nReceived >= nSent.load())
                    return;
                std::this_thread::yield();
            }
        }
    });
    for (auto _ : state) {
        while (nSent.load(std::memory_order_relaxed) - nReceived.load(std::memory_order_relaxed) > k_nMaxInFlight)
            std::this_thread::yield();
        std::vector<char> msg(payload);
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(msg));
        }
        nSent.fetch_add(1, std::memory_order_relaxed);
    }
    bDone = true;
    receiver.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnchorMutexDequeHandOver)->Arg(64)->Arg(1024)->UseRealTime();

} // namespace
