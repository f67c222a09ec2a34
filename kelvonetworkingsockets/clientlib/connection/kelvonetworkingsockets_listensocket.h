// Listen sockets: the base of the library's listen-socket kinds (direct UDP, P2P). It owns the
// handle, the configuration block accepted connections inherit from, and the map of child
// connections by the peer's identity and connection id, and closes its children with itself.
// Every operation runs with the global lock held.
#pragma once

#include <unordered_map>
#include <vector>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"

namespace KelvoNetworkingSocketsLib {

// Listen-socket slots (the low 16 bits of a handle) are below this.
constexpr size_t k_nMaxListenSocketSlots = 0x1000;

class CKelvoNetworkListenSocketBase : public CTaskTarget
{
public:
    explicit CKelvoNetworkListenSocketBase(IConnectionSocketsInterface *pInterface);
    CKelvoNetworkListenSocketBase(const CKelvoNetworkListenSocketBase &) = delete;
    CKelvoNetworkListenSocketBase &operator=(const CKelvoNetworkListenSocketBase &) = delete;

    // Handle and options. False: errMsg (1024) says why; the handle stays assigned and the
    // caller destroys the listen socket.
    bool BInitListenSocketCommon(int nOptions, const KelvoNetworkingConfigOption_t *pOptions, char *errMsg);
    // Before the child's BInitConnectionCommon. False: errMsg says why; nothing changed.
    bool BAddChildConnection(CKelvoNetworkConnectionBase *pConn, char *errMsg);
    // From the child's FreeResources.
    virtual void AboutToDestroyChildConnection(CKelvoNetworkConnectionBase *pConn);
    // Destroys every child (each goes to Dead) and deletes the listen socket.
    virtual void APIDestroy();
    // The bound address into the pointer when given. False here, for kinds with no address of
    // their own; the direct-UDP kind answers its shared socket's (false, asserted, while
    // unbound).
    virtual bool APIGetAddress(KelvoNetworkingIPAddr *) { return false; }
    // Whether connections made under it may be symmetric; false here.
    virtual bool BSupportsSymmetricMode() { return false; }

    int ChildCount() const { return int(m_mapChildren.size()); }
    // The child for that peer identity and peer connection id, or null.
    CKelvoNetworkConnectionBase *FindChild(const KelvoNetworkingIdentity &identity, uint32 unConnectionID) const;
    // Children still in Connecting (waiting for the application's accept).
    int CountChildrenConnecting() const;
    // The listen socket with that handle, or null.
    static CKelvoNetworkListenSocketBase *Find(HKelvoListenSocket h);
    // Interface shutdown: APIDestroy on every listen socket the interface owns.
    static void DestroyAllOwnedBy(const IConnectionSocketsInterface *pInterface);

    HKelvoListenSocket m_hListenSocketSelf = k_HKelvoListenSocket_Invalid;
    IConnectionSocketsInterface *const m_pKelvoNetworkingSocketsInterface;
    ConnectionConfig m_connectionConfig;

protected:
    virtual ~CKelvoNetworkListenSocketBase();

private:
    struct ChildKey
    {
        KelvoNetworkingIdentity m_identity;
        uint32 m_unConnectionID;
        bool operator==(const ChildKey &x) const;
    };
    struct ChildKeyHash
    {
        size_t operator()(const ChildKey &k) const;
    };
    static ChildKey KeyOf(const CKelvoNetworkConnectionBase &conn);

    // Children by key (value: the slot), and the slots in the order added (null once removed).
    std::unordered_map<ChildKey, int, ChildKeyHash> m_mapChildren;
    std::vector<CKelvoNetworkConnectionBase *> m_vecChildSlots;
};

} // namespace KelvoNetworkingSocketsLib
