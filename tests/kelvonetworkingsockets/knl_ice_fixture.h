// Shared pieces of the own ICE client's tests: hex text, a raw socket that records what is sent
// (and can refuse), delivery of a datagram to a session as if it came from a socket, and the
// python3 check that recomputes a message's HMAC-SHA1 and CRC-32 with hmac and zlib.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kbase/testclock.h"
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "knl_testsupport.h"

namespace knlicetest {

using namespace KelvoNetworkingSocketsLib;

inline std::vector<uint8> FromHex(const char *pszHex)
{
    std::vector<uint8> out;
    for (const char *p = pszHex; p[0] && p[1]; p += 2) {
        unsigned int n = 0;
        sscanf(p, "%2x", &n);
        out.push_back(uint8(n));
    }
    return out;
}

// "a.b.c.d:port" as an address with its port (empty on a parse failure).
inline CIPAndPort ParseAddr(const char *psz)
{
    CIPAndPort addr;
    uint16 nPort = 0;
    if (addr.BSetFromString(psz, &nPort))
        addr.SetPort(nPort);
    return addr;
}

inline std::string ToHex(const uint8 *p, int cb)
{
    std::string s;
    char sz[3];
    for (int i = 0; i < cb; ++i) {
        snprintf(sz, sizeof(sz), "%02x", p[i]);
        s += sz;
    }
    return s;
}

struct CSentDatagram
{
    std::vector<uint8> m_vecBytes;
    CIPAndPort m_adrTo;
    int64 m_usecWhen;
};

// What a recording socket saw; outlives the socket (the session closes it).
struct CSendLog
{
    std::vector<CSentDatagram> m_vecSends;
    bool m_bFail = false;
    bool m_bClosed = false;
};

class CRecordingSocket : public IRawUDPSocket
{
public:
    explicit CRecordingSocket(CSendLog *pLog) : m_pLog(pLog) {}
    bool BSendRawPacketGather(int nChunks, const iovec_t *pChunks, const CIPAndPort &adrTo, int) const override
    {
        CSentDatagram d;
        for (int i = 0; i < nChunks; ++i) {
            const uint8 *p = static_cast<const uint8 *>(pChunks[i].pData);
            d.m_vecBytes.insert(d.m_vecBytes.end(), p, p + pChunks[i].cbData);
        }
        d.m_adrTo = adrTo;
        d.m_usecWhen = GetLocalTimestampUsec();
        m_pLog->m_vecSends.push_back(d);
        return !m_pLog->m_bFail;
    }
    void Close() override
    {
        m_pLog->m_bClosed = true;
        delete this;
    }
    void SetCallbackRecvPacket(FRecvPktCallback, void *) override {}

private:
    CSendLog *m_pLog;
};

// Records what a session hands up.
struct CRecordingCallbacks : public CKelvoNetworkingICESessionCallbacks
{
    void OnLocalCandidateGathered(uint32 eType, const char *pszCandidate) override
    {
        m_vecTypes.push_back(eType);
        m_vecCandidates.push_back(pszCandidate);
    }
    void OnPacketReceived(const RecvPktInfo_t &info) override
    {
        m_vecPackets.emplace_back(static_cast<const char *>(info.m_pPkt), size_t(info.m_cbPkt));
        m_vecFrom.push_back(info.m_adrFrom);
    }
    void OnCandidatePairSelected(const ICELocalCandidate &local, const ICERemoteCandidate &remote) override
    {
        m_vecSelected.push_back(remote.m_addr);
        m_vecSelectedRelay.push_back(local.m_addrTURNServer);
    }
    std::vector<uint32> m_vecTypes;
    std::vector<std::string> m_vecCandidates;
    std::vector<CIPAndPort> m_vecSelected;
    std::vector<CIPAndPort> m_vecSelectedRelay;
    std::vector<std::string> m_vecPackets;
    std::vector<CIPAndPort> m_vecFrom;
};

// 1 ms on the test clock and the due thinkers (requests just started; a session's own think
// comes 50 ms after the last).
inline void RunDueThinkers()
{
    KbaseAdvanceTestClockNanoseconds(1000000u);
    KelvoNetworkingGlobalLock lock("test");
    ProcessThinkers();
}

// One session think now, then the first transmission of whatever it started.
inline void ThinkAndRunDue(CKelvoNetworkingICESession &session)
{
    {
        KelvoNetworkingGlobalLock lock("test");
        session.Think(GetLocalTimestampUsec());
    }
    RunDueThinkers();
}

// Hands a datagram to the session as the interface's socket would.
inline void DeliverTo(CKelvoNetworkingICESession &session, ICELocalInterface *pIf, const uint8 *p, int cb,
                      const CIPAndPort &adrFrom)
{
    RecvPktInfo_t info{};
    info.m_pPkt = p;
    info.m_cbPkt = cb;
    info.m_usecNow = GetLocalTimestampUsec();
    info.m_adrFrom = adrFrom;
    info.m_tos = 0xFF;
    KelvoNetworkingGlobalLock lock("test");
    session.ReceivedPacket(info, pIf, CIPAndPort());
}

// "ok" when python's hmac (SHA-1 or SHA-256, with the length field counted up to MESSAGE-INTEGRITY) and
// zlib.crc32 agree with the message; else python's complaint.
inline std::string RunPythonSTUNCheck(const uint8 *p, int cb, const char *pszKey)
{
    static const char *k_pszScript =
        "import hmac,hashlib,zlib,struct,sys\n"
        "m=bytes.fromhex(sys.argv[1]);k=sys.argv[2].encode()\n"
        "o=20;mi=None;fp=None\n"
        "while o+4<=len(m):\n"
        " t,l=struct.unpack('>HH',m[o:o+4])\n"
        " if t in (8,0x1c): mi=o;d=hashlib.sha1 if t==8 else hashlib.sha256;n=20 if t==8 else 32\n"
        " if t==0x8028: fp=o\n"
        " o+=4+((l+3)&~3)\n"
        "if mi is None or fp is None: print('missing');sys.exit()\n"
        "h=bytearray(m[:mi]);h[2:4]=struct.pack('>H',mi+4+n-20)\n"
        "ok=hmac.new(k,bytes(h),d).digest()==m[mi+4:mi+4+n]\n"
        "ok2=(zlib.crc32(m[:fp])^0x5354554e)==struct.unpack('>I',m[fp+4:fp+8])[0]\n"
        "print('ok' if ok and ok2 else 'hmac %s crc %s'%(ok,ok2))\n";
    std::string sCmd = std::string("/usr/bin/python3 -c \"") + k_pszScript + "\" " + ToHex(p, cb) + " " + pszKey;
    FILE *f = popen(sCmd.c_str(), "r");
    if (!f)
        return "no python";
    char sz[128] = {};
    if (!fgets(sz, sizeof(sz), f))
        sz[0] = 0;
    pclose(f);
    std::string s(sz);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace knlicetest
