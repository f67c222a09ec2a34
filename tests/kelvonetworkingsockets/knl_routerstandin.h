// The router stand-in tools/qrnrouter started with a script (in the caller's network namespace or
// through a command prefix such as "ip netns exec NAME"), read back through its JSON-lines log and
// driven through its control port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "knl_testsupport.h"
#include "tests/common/childprocess.h"

namespace knltest {

// Bounds for waits on the stand-in (a busy machine); every wait polls for its event.
constexpr int k_msStandInTimeout = 60000;

// The stand-in with a script; its log is read back as JSON lines.
class CRouterStandIn
{
public:
    // Started at once with the script written to strDir/script.json, run by the command line
    // vecPrefix (e.g. "ip netns exec NAME") when given; strControlIP is the script's control_ip.
    CRouterStandIn(const std::string &strDir, const std::string &strScript, const std::vector<std::string> &vecPrefix = {},
                   const std::string &strControlIP = "127.0.0.1")
        : m_strDir(strDir), m_strControlIP(strControlIP)
    {
        {
            std::ofstream f(strDir + "/script.json");
            f << strScript;
        }
        std::vector<std::string> vecArgs = vecPrefix;
        vecArgs.insert(vecArgs.end(), { "/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tools/qrnrouter/qrnrouter.py",
                                        KPROTO_SCHEMA_DIR_TEXT, strDir + "/script.json" });
        m_pProc = new CChildProcess(vecArgs, strDir + "/stdout.txt");
    }
    ~CRouterStandIn() { delete m_pProc; }
    // Waits for "qrnrouter control PORT". False: it did not start (its output says why).
    bool BWaitReady()
    {
        return WaitFor([&] { return sscanf(FindOutput().c_str(), "qrnrouter control %d", &m_nControlPort) == 1; },
                       k_msStandInTimeout, false);
    }
    std::string FindOutput() const
    {
        std::string s = m_pProc->Output();
        size_t p = s.find("qrnrouter control");
        return p == std::string::npos ? "" : s.substr(p);
    }
    std::string Output() const { return m_pProc->Output(); }
    std::vector<std::string> LogLines() const
    {
        size_t off = 0;
        return LogLinesFrom(&off);
    }
    // The complete log lines from byte *pOffset on; *pOffset moves past them (a line still being
    // written is left for the next call).
    std::vector<std::string> LogLinesFrom(size_t *pOffset) const
    {
        std::vector<std::string> vec;
        std::ifstream f(m_strDir + "/log.jsonl", std::ios::binary);
        f.seekg(std::streamoff(*pOffset));
        for (std::string line; f && std::getline(f, line);) {
            if (f.eof())
                break;
            *pOffset += line.size() + 1;
            vec.push_back(line);
        }
        return vec;
    }
    // The client address the stand-in logged a datagram from ("IP:PORT"), once one arrived (the
    // caller has the client send something, e.g. a ping); empty after the wait.
    std::string WaitForClientAddress(bool bManualPoll) const
    {
        std::string strFrom;
        WaitFor([&] {
            for (const std::string &s : LogLines())
                if (size_t p = s.find("\"from\": \""); p != std::string::npos)
                    strFrom = s.substr(p + 9, s.find('"', p + 9) - p - 9);
            return !strFrom.empty();
        }, k_msStandInTimeout, bManualPoll);
        return strFrom;
    }
    // Sends one control command and waits for its answer.
    std::string Control(const std::string &strCommand) const
    {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16(m_nControlPort));
        inet_pton(AF_INET, m_strControlIP.c_str(), &to.sin_addr);
        timeval tv{ k_msStandInTimeout / 1000, 0 };
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        sendto(fd, strCommand.data(), strCommand.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to));
        char buf[65536];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        close(fd);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }

    CChildProcess *m_pProc;
    std::string m_strDir;
    std::string m_strControlIP;
    int m_nControlPort = 0;
};

} // namespace knltest
