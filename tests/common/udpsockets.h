// This process's own UDP sockets, found from outside the code that opened them, and the datagrams
// the system dropped on one because its receive buffer was full. Real-time tests read the drops
// to tell a receiver the machine left without a processor (the kernel dropped what it did not
// read in time) from datagrams the code under test lost itself.
#pragma once

#include <dirent.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// The descriptors of this process's IPv4 UDP sockets, with their local addresses, lowest first.
struct UDPSocketOfThisProcess_t {
    int m_hSocket;
    sockaddr_in m_adrLocal;
};
inline std::vector<UDPSocketOfThisProcess_t> UDPSocketsOfThisProcess()
{
    std::vector<UDPSocketOfThisProcess_t> vec;
    DIR *pDir = opendir("/proc/self/fd");
    if (!pDir)
        return vec;
    while (const dirent *pEnt = readdir(pDir)) {
        const int h = atoi(pEnt->d_name);
        int nType = 0;
        socklen_t cbType = sizeof(nType);
        sockaddr_in adr{};
        socklen_t cbAdr = sizeof(adr);
        if (h > 2 && getsockopt(h, SOL_SOCKET, SO_TYPE, &nType, &cbType) == 0 && nType == SOCK_DGRAM &&
            getsockname(h, reinterpret_cast<sockaddr *>(&adr), &cbAdr) == 0 && adr.sin_family == AF_INET)
            vec.push_back(UDPSocketOfThisProcess_t{h, adr});
    }
    closedir(pDir);
    return vec;
}

// The descriptor of this process's IPv4 UDP socket bound to the port; -1 when none.
inline int FindUDPSocket(uint16_t nPort)
{
    for (const UDPSocketOfThisProcess_t &s : UDPSocketsOfThisProcess())
        if (ntohs(s.m_adrLocal.sin_port) == nPort)
            return s.m_hSocket;
    return -1;
}

// Datagrams the system dropped on the socket because its receive buffer was full (since it was
// opened); -1 when the system does not tell.
inline int64_t SocketDrops(int h)
{
    uint32_t rgunMemInfo[SK_MEMINFO_VARS] = {};
    socklen_t cb = sizeof(rgunMemInfo);
    if (getsockopt(h, SOL_SOCKET, SO_MEMINFO, rgunMemInfo, &cb) != 0 || cb <= SK_MEMINFO_DROPS * sizeof(uint32_t))
        return -1;
    return rgunMemInfo[SK_MEMINFO_DROPS];
}
