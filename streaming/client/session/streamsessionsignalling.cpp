// The transport signalling client of a session: CStreamTransportClient over the remote-client
// service session, for every transport but direct UDP.
#include "streaming/client/session/streamsessionsignalling.h"

#include "streaming/client/servers/remoteclientsession.h"
#include "streaming/common/streamprotocol.h"

namespace
{
class CServiceSignalling final : public CStreamSessionSignalling
{
public:
    CServiceSignalling(IStreamTransport *pTransport, int nUniverse, int nRealm, uint64 unRemoteID,
                       const std::vector<uint8> &vecKey)
        : m_Client(pTransport, nUniverse, nRealm, unRemoteID, vecKey.data(), (uint32)vecKey.size())
    {
    }
    void RunFrame() override
    {
        m_Client.RunFrame();
        m_bReached = m_bReached || m_Client.GetSession()->GetState() == k_ERemoteClientSessionConnected;
        m_bWaited = m_bWaited || m_Client.GetPendingSignalCount() > 0;
    }
    bool BSignalsWaitedForUnreachedService() const override { return m_bWaited && !m_bReached; }

private:
    CStreamTransportClient m_Client;
    bool m_bReached = false;
    bool m_bWaited = false;
};
} // namespace

CStreamSessionSignalling *CStreamSessionSignalling::Create(int eTransport, IStreamTransport *pTransport, int nUniverse,
                                                           int nRealm, uint64 unRemoteID, const std::vector<uint8> &vecSessionKey)
{
    if (eTransport == k_nStreamTransportUDP)
        return nullptr;
    return new CServiceSignalling(pTransport, nUniverse, nRealm, unRemoteID, vecSessionKey);
}
