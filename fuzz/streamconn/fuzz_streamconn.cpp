// Arbitrary datagrams to stream connections in every state: a host-side listener, a connecting
// client, a connected pair (both delivery classes, nacks, acks and FEC headers reach the
// channels) and a connection that is closing.
//
// Input: a sequence of records [control byte][length byte][bytes...]. Control bits: 0-1 pick
// the target (0 listener, 1 connecting client, 2 connected host side, 3 connected client side);
// bit 2 rewrites the ids so the datagram matches the target connection; bit 3 sets the CRC flag
// and appends a valid trailer; bit 4 runs a service pass after the datagram; bit 5 closes the
// connected client first.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kutil/checksum_crc.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

namespace {

struct Handler : IStreamConnectionHandler
{
    std::vector<CStreamConnection *> m_vecIncoming;
    void OnPacket(CStreamConnection *, CStreamPacket *p) override { (void)p->GetPayloadSize(); }
    void OnIncomingConnection(CStreamConnection *c) override { m_vecIncoming.push_back(c); }
};

void Pump(int n)
{
    for (int i = 0; i < n; ++i)
        RunStreamSocketManagerFrame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetStreamSocketManagerThreaded(false);
    Handler hHost, hClient, hLone;
    CLossyTransport *pA = new CLossyTransport(45001, 1), *pB = new CLossyTransport(45002, 2);
    CLossyTransport *pC = new CLossyTransport(45003, 3), *pD = new CLossyTransport(45004, 4);
    CLossyTransport::Pair(pA, pB);
    CLossyTransport::Pair(pC, pD);
    CStreamConnection *pListener = CreateStreamConnection(pB);
    pListener->SetConnectionHandler(&hHost);
    pListener->SetAcceptingConnections(true);
    CStreamConnection *pClient = CreateStreamConnection(pA);
    pClient->SetConnectionHandler(&hClient);
    pClient->Connect(LoopbackAddress(45002));
    CStreamConnection *pLone = CreateStreamConnection(pC);
    pLone->SetConnectionHandler(&hLone);
    pLone->Connect(LoopbackAddress(45004));
    Pump(6);
    CStreamConnection *pHost = hHost.m_vecIncoming.empty() ? nullptr : hHost.m_vecIncoming[0];
    pClient->SetChannelHoldTime(3, 0x1999);

    size_t pos = 0;
    while (pos + 2 <= size) {
        uint8 ctl = data[pos], len = data[pos + 1];
        pos += 2;
        size_t n = len < size - pos ? len : size - pos;
        std::vector<uint8> d(data + pos, data + pos + n);
        pos += n;
        int target = ctl & 3;
        CStreamConnection *pTo = target == 1 ? pLone : target == 2 ? pHost : target == 3 ? pClient : pListener;
        CLossyTransport *pIn = target == 1 ? pC : target == 3 ? pA : pB;
        CIPAndPort from = LoopbackAddress(target == 1 ? 45004 : target == 3 ? 45002 : 45001);
        if ((ctl & 0x20) && pClient->BIsConnected())
            pClient->Close();
        if ((ctl & 4) && pTo && d.size() >= 4) {
            d[2] = pTo->GetRemoteID();
            d[3] = pTo->GetLocalID();
        }
        if ((ctl & 8) && d.size() >= 13) {
            d[0] |= 0x80;
            uint32 crc = Crc32cOfBuffer(d.data(), (int32)d.size());
            d.resize(d.size() + 4);
            StreamWriteU32(&d[d.size() - 4], crc);
        }
        pIn->Deliver(d.data(), (int)d.size(), from);
        if (ctl & 0x10)
            Pump(1);
    }
    Pump(3);
    for (CStreamConnection *c : {pClient, pListener, pLone})
        c->Destroy();
    for (Handler *h : {&hHost, &hClient, &hLone})
        for (CStreamConnection *c : h->m_vecIncoming)
            c->Destroy();
    for (int i = 0; i < 20 && RunStreamSocketManagerFrame(); ++i) {
    }
    ShutdownStreamSocketManager();
    for (CLossyTransport *t : {pA, pB, pC, pD})
        t->Release();
    return 0;
}
