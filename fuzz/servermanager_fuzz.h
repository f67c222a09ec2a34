// The server manager as the fuzz targets drive it: no discovery socket is made, nothing is
// received, and every datagram it sends is dropped here, so no input reaches the network.
#pragma once

#include "kutil/utlbuffer.h"
#include "streaming/client/servers/servermanager.h"

class CFuzzServerManager : public CServerManager
{
protected:
	bool BCreateDiscoverySocket() override { return true; }
	void DestroyDiscoverySocket() override {}
	bool BReceiveDatagram(CIPAndPort &, CUtlBuffer &) override { return false; }
	bool BSendDatagram(const CUtlBuffer &, const CIPAndPort &) override { return true; }
};
