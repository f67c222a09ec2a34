// Network namespaces of the road's process tests: a shell step, this thread inside a namespace for
// a while (every socket and process it makes meanwhile lives there), and a bridge in one
// namespace joining others by veth pairs.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace qrnroad {

// The shell line's exit status, its output discarded.
inline int RunShell(const std::string &s) { return system(("(" + s + ") >/dev/null 2>&1").c_str()); }

// The packets counted by the first DROP rule of a chain in namespace strNetns whose line holds
// strMatch (iptables -nvxL); -1 when there is none.
inline long IptablesDropped(const std::string &strNetns, const char *pszChain, const std::string &strMatch)
{
    FILE *f = popen(("ip netns exec " + strNetns + " iptables -nvxL " + pszChain + " | grep DROP | grep " + strMatch).c_str(), "r");
    long n = -1;
    if (f) {
        if (fscanf(f, "%ld", &n) != 1)
            n = -1;
        pclose(f);
    }
    return n;
}

// This thread inside a namespace, and back where it was at the end.
class CInsideNetns
{
public:
    explicit CInsideNetns(const std::string &strName)
    {
        m_fdBefore = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int fd = open(("/var/run/netns/" + strName).c_str(), O_RDONLY | O_CLOEXEC);
        m_bInside = m_fdBefore >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            close(fd);
    }
    ~CInsideNetns()
    {
        if (m_bInside)
            setns(m_fdBefore, CLONE_NEWNET);
        if (m_fdBefore >= 0)
            close(m_fdBefore);
    }
    CInsideNetns(const CInsideNetns &) = delete;
    CInsideNetns &operator=(const CInsideNetns &) = delete;
    bool BInside() const { return m_bInside; }

private:
    int m_fdBefore = -1;
    bool m_bInside = false;
};

// A bridge kl-br in namespace strBridgeNs holding the addresses vecBridgeAddrs (each "A.B.C.D",
// a /24), and each member namespace joined to it by a veth pair, its end kl-e0 with the member's
// address. No NAT, no routes beyond the segment. False when a step failed (the namespaces'
// removal takes whatever was made).
inline bool BJoinByBridge(const std::string &strBridgeNs, const std::vector<std::string> &vecBridgeAddrs,
                          const std::vector<std::pair<std::string, std::string>> &vecMembers)
{
    const std::string &n = strBridgeNs;
    if (RunShell("ip -n " + n + " link add kl-br type bridge && ip -n " + n + " link set kl-br up") != 0)
        return false;
    for (const std::string &strAddr : vecBridgeAddrs)
        if (RunShell("ip -n " + n + " addr add " + strAddr + "/24 dev kl-br") != 0)
            return false;
    int nPort = 0;
    for (const auto &[strNs, strAddr] : vecMembers) {
        const std::string strPort = "kl-p" + std::to_string(nPort++);
        if (RunShell("ip link add " + strPort + " netns " + n + " type veth peer name kl-e0 netns " + strNs) != 0 ||
            RunShell("ip -n " + n + " link set " + strPort + " master kl-br && ip -n " + n + " link set " + strPort + " up") != 0 ||
            RunShell("ip -n " + strNs + " addr add " + strAddr + "/24 dev kl-e0 && ip -n " + strNs + " link set kl-e0 up") != 0)
            return false;
    }
    return true;
}

} // namespace qrnroad
