// The discovery frame codec.
#include "streaming/common/discoveryframe.h"

#include "kbase/dbg.h"
#include "kelvomessages_remoteclient_discovery.pb.h"

namespace
{
void AppendU32(std::string *pOut, uint32 n)
{
	for (int i = 0; i < 4; ++i)
		pOut->push_back((char)(uint8)(n >> (8 * i)));
}

bool BReadU32(const uint8 *&p, const uint8 *pEnd, uint32 *pn)
{
	if (pEnd - p < 4)
		return false;
	*pn = (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
	p += 4;
	return true;
}
} // namespace

bool BBuildDiscoveryFrame(const CMsgRemoteClientBroadcastHeader &header, const google::protobuf::MessageLite &body,
                          std::string *pOut)
{
	pOut->clear();
	std::string sHeader, sBody;
	if (!header.SerializeToString(&sHeader) || sHeader.empty() || sHeader.size() >= 0x80000000u) {
		LogMessage("Couldn't serialize discovery message header\n");
		return false;
	}
	// Partial: the required fields of a body are the caller's business; what is set is written.
	if (!body.SerializePartialToString(&sBody) || sBody.size() >= 0x80000000u) {
		LogMessage("Couldn't serialize discovery message body\n");
		return false;
	}
	pOut->reserve(16 + sHeader.size() + sBody.size());
	AppendU32(pOut, k_nDiscoveryDatagramMarker);
	AppendU32(pOut, k_nDiscoveryDatagramMagic);
	AppendU32(pOut, (uint32)sHeader.size());
	pOut->append(sHeader);
	AppendU32(pOut, (uint32)sBody.size());
	pOut->append(sBody);
	return true;
}

bool BParseDiscoveryFrame(const void *pData, uint64 cubData, CMsgRemoteClientBroadcastHeader *pHeader,
                          const uint8 **ppubBody, uint32 *pcubBody)
{
	pHeader->Clear();
	*ppubBody = nullptr;
	*pcubBody = 0;
	if (!pData)
		return false;
	const uint8 *p = static_cast<const uint8 *>(pData), *pEnd = p + cubData;
	uint32 nMarker, nMagic, cubHeader;
	if (!BReadU32(p, pEnd, &nMarker) || nMarker != k_nDiscoveryDatagramMarker || !BReadU32(p, pEnd, &nMagic) ||
	    nMagic != k_nDiscoveryDatagramMagic || !BReadU32(p, pEnd, &cubHeader))
		return false;
	// The length is signed on the wire: 0x80000000 and above are negative.
	if (cubHeader == 0 || cubHeader >= 0x80000000u || (uint64)cubHeader > (uint64)(pEnd - p))
		return false;
	if (!pHeader->ParseFromArray(p, (int)cubHeader))
		return false;
	p += cubHeader;
	uint32 cubBody = 0;
	if (p < pEnd && !BReadU32(p, pEnd, &cubBody))
		return false;
	if ((uint64)cubBody != (uint64)(pEnd - p) || pHeader->client_id() == 0)
		return false;
	*ppubBody = p;
	*pcubBody = cubBody;
	return true;
}
