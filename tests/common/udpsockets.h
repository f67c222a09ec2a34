// This process's own UDP sockets, found from outside the code that opened them, and the datagrams
// the system dropped on one because its receive buffer was full. Real-time tests read the drops
// to tell a receiver the machine left without a processor (the kernel dropped what it did not
// read in time) from datagrams the code under test lost itself.
#pragma once

#include <dirent.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// This process's UDP sockets (IPv4, and IPv6 ones, which may carry IPv4 too), lowest descriptor
// first, with their local ports.
struct UDPSocketOfThisProcess_t {
    int m_hSocket;
    uint16_t m_nLocalPort;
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
        sockaddr_storage adr{};
        socklen_t cbAdr = sizeof(adr);
        if (h <= 2 || getsockopt(h, SOL_SOCKET, SO_TYPE, &nType, &cbType) != 0 || nType != SOCK_DGRAM ||
            getsockname(h, reinterpret_cast<sockaddr *>(&adr), &cbAdr) != 0)
            continue;
        if (adr.ss_family == AF_INET)
            vec.push_back({h, ntohs(reinterpret_cast<const sockaddr_in &>(adr).sin_port)});
        else if (adr.ss_family == AF_INET6)
            vec.push_back({h, ntohs(reinterpret_cast<const sockaddr_in6 &>(adr).sin6_port)});
    }
    closedir(pDir);
    std::sort(vec.begin(), vec.end(),
              [](const UDPSocketOfThisProcess_t &a, const UDPSocketOfThisProcess_t &b) { return a.m_hSocket < b.m_hSocket; });
    return vec;
}

// The descriptor of this process's UDP socket bound to the port; -1 when none.
inline int FindUDPSocket(uint16_t nPort)
{
    for (const UDPSocketOfThisProcess_t &s : UDPSocketsOfThisProcess())
        if (s.m_nLocalPort == nPort)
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
