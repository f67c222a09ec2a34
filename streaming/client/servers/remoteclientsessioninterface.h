// What the server manager needs of the remote-client websocket session, and the callbacks the
// session makes. The session itself (the websocket, the service's directory, retries) is its own
// module; the manager reaches it only through these two interfaces, and makes it through a
// factory the program installs, so the manager also runs (LAN only) without one.
#pragma once

#include "kbase/ktypes.h"

// Session states; 5 is connected (a session was created and its id is known).
enum ERemoteClientServiceSessionState
{
	k_ESessionStateIdle = 0,
	k_ESessionStateFetchingServers = 1,
	k_ESessionStateConnecting = 2,
	k_ESessionStateCreatingSession = 3,
	k_ESessionStateRetrying = 4,
	k_ESessionStateConnected = 5,
};

class IRemoteClientSessionDelegate
{
public:
	virtual void OnRemoteClientSessionConnected() = 0;
	virtual void OnRemoteClientSessionDisconnected() = 0;
	virtual void OnPairingPIN(uint32 unPIN) = 0;
	virtual void OnPairingFailed() = 0;
	// One discovery-format datagram relayed from a host.
	virtual void OnRemotePacket(const void *pData, uint32 cubData) = 0;
	virtual void OnRemoteClientOffline(uint64 ulRemoteClientID) = 0;

protected:
	virtual ~IRemoteClientSessionDelegate() = default;
};

class IRemoteClientSession
{
public:
	virtual ~IRemoteClientSession() = default;
	// Starts connecting (in the idle or retrying state). The session keeps trying by itself, so
	// false only says that it could not start; the manager does not look at the result.
	virtual bool BConnect() = 0;
	virtual void Disconnect() = 0;
	// Handles what arrived since the last frame; delegate calls happen from inside it.
	virtual void RunFrame() = 0;
	// An ERemoteClientServiceSessionState: 5 when connected, otherwise the service cannot be
	// used yet.
	virtual int GetState() const = 0;
	// The service session's id; 0 while not connected.
	virtual uint64 GetSessionID() const = 0;
	// Sent only for an account whose universe (bits 56-63) is the session's.
	virtual void RegisterStatusUpdate(uint64 ulKelvoID, uint64 ulDeviceID) = 0;
	// One discovery-format datagram for the hosts of an account.
	virtual void SendRemotePacket(uint64 ulKelvoID, const void *pData, uint32 cubData) = 0;

	// Internet pairing: the service hands out a PIN (OnPairingPIN) and passes the serialised
	// authorization request on to the host the user types the PIN into. Sessions without pairing
	// keep the defaults, which do nothing.
	virtual void StartPairing() {}
	virtual void CancelPairing() {}
	virtual void SetPairingInfo(uint64 ulDeviceID, const void *pRequest, uint32 cubRequest)
	{
		(void)ulDeviceID;
		(void)pRequest;
		(void)cubRequest;
	}
	// The universe the service session lives in.
	virtual int GetUniverse() const { return 1; }
};

// Makes the session of a server manager (universe, realm); null means no service. The factory
// is process-wide and read when a manager starts; the getter returns null when none is set.
typedef IRemoteClientSession *(*PFNCreateRemoteClientSession)(IRemoteClientSessionDelegate *pDelegate, int nUniverse,
                                                              int nRealm);
void SetRemoteClientSessionFactory(PFNCreateRemoteClientSession pfnCreate);
PFNCreateRemoteClientSession GetRemoteClientSessionFactory();
