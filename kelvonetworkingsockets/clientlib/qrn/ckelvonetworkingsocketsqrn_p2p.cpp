// The P2P entries of the relay-capable sockets object for a library without P2P connections:
// no listen socket and no connection is made, no signal is taken. The P2P connection code
// replaces this file with the real entries.
#include "kelvonetworkingsockets/clientlib/qrn/ckelvonetworkingsocketsqrn.h"

namespace KelvoNetworkingSocketsLib {

HKelvoListenSocket CKelvoNetworkingSocketsQRN::CreateListenSocketP2P(int, int, const KelvoNetworkingConfigOption_t *)
{
    return k_HKelvoListenSocket_Invalid;
}

HKelvoNetConnection CKelvoNetworkingSocketsQRN::ConnectP2P(const KelvoNetworkingIdentity &, int, int,
                                                           const KelvoNetworkingConfigOption_t *)
{
    return k_HKelvoNetConnection_Invalid;
}

HKelvoNetConnection CKelvoNetworkingSocketsQRN::ConnectP2PCustomSignaling(IKelvoNetworkingConnectionSignaling *,
                                                                          const KelvoNetworkingIdentity *, int, int,
                                                                          const KelvoNetworkingConfigOption_t *)
{
    return k_HKelvoNetConnection_Invalid;
}

bool CKelvoNetworkingSocketsQRN::ReceivedP2PCustomSignal(const void *, int, IKelvoNetworkingSignalingRecvContext *)
{
    return false;
}

} // namespace KelvoNetworkingSocketsLib
