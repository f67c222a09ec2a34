// The datagram receive path, from the wire to the session: datagrams sent over loopback to a
// direct-UDP transport, received and checked by the socket manager's service pass, routed to a
// connection that is connecting to the sender, and read as stream frames by its handler (type,
// data header, decryption under a fixed key, message parse).
//
// Input: records [length u16 little-endian][bytes], each sent as one datagram. A length with its
// top bit set (no datagram is that long) means: the low 15 bits are the length, and bytes 2-3
// are rewritten to the connection's ids, so the datagram reaches its channels (FEC groups,
// unreliable and reliable data) as the connected peer's would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kelvomessages_farcast.pb.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

namespace
{
const uint8 k_rgKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void ReadFrame(CStreamPacket *pPacket)
{
    CStreamFrame frame(pPacket);
    CStreamFrame copy(frame);
    if (copy.GetChannel() == 1 && copy.BDecrypt(0, k_rgKey, sizeof(k_rgKey))) {
        CLogMsg msg;
        copy.BParseMessage(msg, false);
    } else {
        CFrameStatsListMsg msg;
        frame.BParseMessage(msg, (frame.GetMessageType() & 1) != 0);
    }
}

struct Handler : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *, CStreamPacket *p) override { ReadFrame(p); }
    void OnUnconnectedPacket(CStreamConnection *, CStreamPacket *p) override { ReadFrame(p); }
};

struct Peer
{
    Peer()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in adr = {};
        adr.sin_family = AF_INET;
        adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, (sockaddr *)&adr, sizeof(adr));
        socklen_t n = sizeof(adr);
        getsockname(m_fd, (sockaddr *)&adr, &n);
        m_nPort = ntohs(adr.sin_port);
    }
    int m_fd;
    uint16 m_nPort;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Peer s_Peer;
    SetStreamSocketManagerThreaded(false);
    CStreamTransportUDP *pTransport = new CStreamTransportUDP;
    if (!pTransport->BInit() || !pTransport->BBindToPort(0)) {
        pTransport->Release();
        return 0;
    }
    sockaddr_in adrTo = {};
    adrTo.sin_family = AF_INET;
    adrTo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adrTo.sin_port = htons(pTransport->GetBoundPort());

    Handler handler;
    CStreamConnection *pConnection = CreateStreamConnection(pTransport);
    pTransport->Release();
    pConnection->SetConnectionHandler(&handler);
    CIPAndPort adrPeer;
    adrPeer.SetIPv4(0x7F000001);
    adrPeer.SetPort(s_Peer.m_nPort);
    pConnection->Connect(adrPeer);

    size_t i = 0;
    for (int nDatagrams = 0; i + 2 <= size && nDatagrams < 64; ++nDatagrams) {
        size_t n = data[i] | ((size_t)data[i + 1] << 8);
        bool bRewriteIDs = (n & 0x8000) != 0;
        n &= 0x7FFF;
        i += 2;
        if (n > size - i)
            n = size - i;
        uint8 rgDatagram[0x8000];
        memcpy(rgDatagram, data + i, n);
        if (bRewriteIDs && n >= 4) {
            rgDatagram[2] = pConnection->GetRemoteID();
            rgDatagram[3] = pConnection->GetLocalID();
        }
        sendto(s_Peer.m_fd, rgDatagram, n, 0, (sockaddr *)&adrTo, sizeof(adrTo));
        i += n;
        if ((nDatagrams & 15) == 15)
            RunStreamSocketManagerFrame();
    }
    for (int nPass = 0; nPass < 3; ++nPass)
        RunStreamSocketManagerFrame();
    // Drain whatever the connection answered.
    uint8 buf[2048];
    while (recv(s_Peer.m_fd, buf, sizeof(buf), MSG_DONTWAIT) >= 0) {
    }
    pConnection->Destroy();
    while (RunStreamSocketManagerFrame()) {
    }
    return 0;
}
