// This process's own UDP sockets, found from outside the code that opened them, and the datagrams
// the system dropped on one because its receive buffer was full. Real-time tests read the drops
// to tell a receiver the machine left without a processor (the kernel dropped what it did not
// read in time) from datagrams the code under test lost itself.
#pragma once

#include <dirent.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The descriptor of this process's UDP socket (IPv4 or IPv6) bound to the port; -1 when none.
inline int FindUDPSocket(uint16_t nPort)
{
    DIR *pDir = opendir("/proc/self/fd");
    if (!pDir)
        return -1;
    int hFound = -1;
    while (const dirent *pEnt = readdir(pDir)) {
        const int h = atoi(pEnt->d_name);
        int nType = 0;
        socklen_t cbType = sizeof(nType);
        sockaddr_storage adr{};
        socklen_t cbAdr = sizeof(adr);
        if (h <= 2 || getsockopt(h, SOL_SOCKET, SO_TYPE, &nType, &cbType) != 0 || nType != SOCK_DGRAM ||
            getsockname(h, reinterpret_cast<sockaddr *>(&adr), &cbAdr) != 0)
            continue;
        const uint16_t nBound = adr.ss_family == AF_INET    ? ntohs(reinterpret_cast<const sockaddr_in &>(adr).sin_port)
                                : adr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6 &>(adr).sin6_port)
                                                            : 0;
        if (nBound == nPort) {
            hFound = h;
            break;
        }
    }
    closedir(pDir);
    return hFound;
}

// The UDP sockets of this process with what the system dropped on each because its receive buffer
// was full (since it was opened), from /proc/self/fd and /proc/self/net/udp and udp6. It reads
// only files: it never touches a descriptor that another thread owns, which ThreadSanitizer takes
// for a race on it.
struct UDPSocketDrops_t {
    unsigned long m_nInode;
    int64_t m_nDrops;
};
inline std::vector<UDPSocketDrops_t> UDPSocketDropsOfThisProcess()
{
    std::vector<unsigned long> vecInodes;
    if (DIR *pDir = opendir("/proc/self/fd")) {
        while (const dirent *pEnt = readdir(pDir)) {
            char szLink[64] = {};
            unsigned long nInode = 0;
            const std::string sPath = std::string("/proc/self/fd/") + pEnt->d_name;
            if (readlink(sPath.c_str(), szLink, sizeof(szLink) - 1) > 0 && sscanf(szLink, "socket:[%lu]", &nInode) == 1)
                vecInodes.push_back(nInode);
        }
        closedir(pDir);
    }
    std::vector<UDPSocketDrops_t> vec;
    for (const char *pszTable : {"/proc/self/net/udp", "/proc/self/net/udp6"}) {
        std::FILE *pFile = std::fopen(pszTable, "r");
        if (!pFile)
            continue;
        char szLine[512];
        while (std::fgets(szLine, sizeof(szLine), pFile)) {
            // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
            unsigned long nInode = 0;
            long long nDrops = 0;
            if (sscanf(szLine, " %*s %*s %*s %*s %*s %*s %*s %*s %*s %lu %*s %*s %lld", &nInode, &nDrops) == 2 &&
                std::find(vecInodes.begin(), vecInodes.end(), nInode) != vecInodes.end())
                vec.push_back({nInode, nDrops});
        }
        std::fclose(pFile);
    }
    return vec;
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
