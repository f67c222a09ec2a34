// A fixture for the direct-UDP tests: the crypto fixture's sockets object (manual polling on
// the test clock, log lines and assertions captured) plus message helpers: send a message,
// pump the clock until messages arrive, and a digest of a message's bytes.
#pragma once

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "knl_cryptofixture.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"

namespace knltest {

inline std::string Digest(const void *p, size_t cb)
{
    uint8 h[32];
    CCrypto::SHA256(static_cast<const uint8 *>(p), cb, h);
    return std::string(reinterpret_cast<const char *>(h), sizeof(h));
}

// Deterministic message bytes: the index and size lead, a pseudo-random fill follows.
inline std::string MakeMessage(uint32 nIndex, size_t cb)
{
    std::string s(cb, '\0');
    std::mt19937 rng(nIndex * 2654435761u + uint32(cb));
    for (size_t i = 0; i < cb; ++i)
        s[i] = char(rng());
    return s;
}

class UDPFixture : public CryptoFixture
{
protected:
    // Config value at global scope.
    static void SetGlobalInt(EKelvoNetworkingConfigValue e, int32 v)
    {
        SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, &v);
    }
    static void ResetGlobal(EKelvoNetworkingConfigValue e)
    {
        SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, nullptr);
    }
    void TearDown() override
    {
        for (EKelvoNetworkingConfigValue e : m_vecGlobalsSet)
            ResetGlobal(e);
        CryptoFixture::TearDown();
    }
    void SetGlobal(EKelvoNetworkingConfigValue e, int32 v)
    {
        SetGlobalInt(e, v);
        m_vecGlobalsSet.push_back(e);
    }
    // Advances the test clock in steps of usecStep, polling after each, until pred() or usecMax.
    bool PumpUntil(const std::function<bool()> &pred, int64 usecMax, int64 usecStep = 1000)
    {
        for (int64 t = 0; t <= usecMax; t += usecStep) {
            if (pred())
                return true;
            AdvanceTestClockAndPoll(usecStep);
            m_pSockets->RunCallbacks();
        }
        return pred();
    }
    int State(HKelvoNetConnection h)
    {
        KelvoNetConnectionInfo_t info;
        return m_pSockets->GetConnectionInfo(h, &info) ? info.m_eState : -1;
    }
    KelvoNetConnectionInfo_t Info(HKelvoNetConnection h)
    {
        KelvoNetConnectionInfo_t info;
        std::memset(&info, 0, sizeof(info));
        m_pSockets->GetConnectionInfo(h, &info);
        return info;
    }
    // Everything received on h so far, appended to vec.
    void Drain(HKelvoNetConnection h, std::vector<std::string> &vec)
    {
        for (;;) {
            KelvoNetworkingMessage_t *msgs[64];
            const int n = m_pSockets->ReceiveMessagesOnConnection(h, msgs, 64);
            for (int i = 0; i < n; ++i) {
                vec.emplace_back(static_cast<const char *>(msgs[i]->m_pPayload), size_t(msgs[i]->m_cbSize));
                msgs[i]->Release();
            }
            if (n < 64)
                return;
        }
    }

    std::vector<EKelvoNetworkingConfigValue> m_vecGlobalsSet;
};

} // namespace knltest
