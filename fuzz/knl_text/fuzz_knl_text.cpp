// The networking library's text parsers on arbitrary bytes: address text, identity text, and
// the string conversions of SetConfigValue. The first byte picks the parser, the rest is the
// text (copied into an exact-size NUL-terminated buffer, so an over-read is caught). Every
// accepted address or identity must print and parse back to itself; every accepted
// configuration value must read back within its range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

using namespace KelvoNetworkingSocketsLib;

static void CheckAddress(const char *psz)
{
    KelvoNetworkingIPAddr addr;
    if (!addr.ParseString(psz))
        return;
    char sz[KelvoNetworkingIPAddr::k_cchMaxString];
    addr.ToString(sz, sizeof(sz), true);
    KelvoNetworkingIPAddr back;
    if (!back.ParseString(sz) || !(back == addr))
        abort();
}

static void CheckIdentity(const char *psz)
{
    KelvoNetworkingIdentity id;
    if (!id.ParseString(psz))
        return;
    char sz[KelvoNetworkingIdentity::k_cchMaxString];
    id.ToString(sz, sizeof(sz));
    KelvoNetworkingIdentity back;
    if (!back.ParseString(sz) || !(back == id))
        abort();
}

static void CheckConfig(const char *psz)
{
    EnsureConfigValueTableInitted();
    const EKelvoNetworkingConfigValue rgValues[] = {
        k_EKelvoNetworkingConfig_NagleTime,                // Int32 0-20000
        k_EKelvoNetworkingConfig_LocalVirtualPort,         // Int32 from -1
        k_EKelvoNetworkingConfig_FakePacketLoss_Send,      // Float 0-100
        k_EKelvoNetworkingConfig_QRNClient_ForceProxyAddr, // String
    };
    for (EKelvoNetworkingConfigValue e : rgValues) {
        SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_String, psz);
        char buf[64];
        size_t cb = sizeof(buf);
        GetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, nullptr, buf, &cb);
        if (e == k_EKelvoNetworkingConfig_NagleTime) {
            int32 n;
            memcpy(&n, buf, 4);
            if (n < 0 || n > 20000)
                abort();
        } else if (e == k_EKelvoNetworkingConfig_FakePacketLoss_Send) {
            float f;
            memcpy(&f, buf, 4);
            if (!(f >= 0.0f && f <= 100.0f))
                abort();
        }
        SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_String, nullptr);
    }
    // The user-data path converts without the registry's lock.
    int64 n;
    BParseStrictInt64(psz, true, INT64_MIN, INT64_MAX, &n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    if (cubData < 1)
        return 0;
    std::vector<char> vecText(pData + 1, pData + cubData);
    vecText.push_back('\0');
    const char *psz = vecText.data();
    switch (pData[0] % 3) {
    case 0:
        CheckAddress(psz);
        break;
    case 1:
        CheckIdentity(psz);
        break;
    default:
        CheckConfig(psz);
        break;
    }
    return 0;
}
