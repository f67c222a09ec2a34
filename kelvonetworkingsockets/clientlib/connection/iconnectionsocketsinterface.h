// What connections, listen sockets and poll groups ask of the sockets interface object that owns
// them: its identity and certificate, the configuration block they inherit from, its callback
// queue, its utilities object's application id, clock and texts, and relay network access. The
// sockets object (api/ckelvonetworkingsockets.h) implements it; the code below api/ reaches the
// object only through this face.
#pragma once

#include "common/crypto/cryptokeys.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kelvonetworkingsockets_messages_certs.pb.h"

namespace KelvoNetworkingSocketsLib {

class IConnectionSocketsInterface
{
public:
    // ---- identity and certificate (global lock held unless a line says otherwise) ----
    // Our identity into *pIdentity (when not null), set first when it is still unset. False: no
    // identity is known; *pIdentity then holds the invalid one. Takes the global lock.
    virtual bool GetIdentity(KelvoNetworkingIdentity *pIdentity) = 0;
    // Seconds left on our certificate, 0 or less once it has expired; INT_MIN when there is
    // no certificate, which callers read as expired.
    virtual int GetSecondsUntilCertExpiry() const = 0;
    // Whether our certificate names an identity (only asked when there is a certificate).
    virtual bool BCertHasIdentity() const = 0;
    // Our signed certificate, its parsed body and its private key; empty when there is no
    // certificate (the key then invalid). Valid until the certificate changes.
    virtual const CMsgKelvoDatagramCertificateSigned &GetSignedCert() const = 0;
    virtual const CMsgKelvoDatagramCertificate &GetCert() const = 0;
    virtual const CECSigningPrivateKey &GetCertPrivateKey() const = 0;

    // ---- configuration and callbacks ----
    // The configuration block every connection and listen socket of this object inherits from.
    virtual ConnectionConfig &InheritedConnectionConfig() = 0;
    // Queues a callback record for the application's next RunCallbacks; any thread, any library
    // lock held. Nothing is queued when fnCallback is null or the record does not fit (reported).
    virtual void QueueCallback(int nCallback, const void *pvData, int cbData, void *fnCallback) = 0;

    // ---- the utilities object ----
    // The application id certificates are made and checked for; 0 when none was set.
    virtual uint32 GetAppID() const = 0;
    // Wall-clock seconds since the epoch, the clock certificates are checked against.
    virtual int64 GetTimeSecs() = 0;
    // The build and platform texts relay session requests carry; null when this object has no
    // utilities object.
    virtual const char *GetBuildString() = 0;
    virtual const char *GetPlatformString() = 0;

    // ---- relay network ----
    // Relay network access for P2P connections and listen sockets. False: errMsg (1024) says
    // why; nothing is held (an object without a relay client always says no).
    virtual bool BInitRelayNetworkAccess(char *errMsg) = 0;
    // A listen socket wants the relay network configuration fetched; nothing when this object
    // has no relay client.
    virtual void RequestNetworkConfig(int64 usecNow) = 0;

protected:
    virtual ~IConnectionSocketsInterface() = default;
};

} // namespace KelvoNetworkingSocketsLib
