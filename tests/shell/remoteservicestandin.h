// The remote-client service stand-in (tools/remoteclientservice) and a demo host behind it, all
// on 127.0.0.1, for the shell's Internet-pairing tests: a test CA made by openssl, the host's
// discovery on a free port only the service talks to, and the service's control commands.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/childprocess.h"
#include "tests/shell/shelltestutil.h"

class CRemoteServiceStandIn
{
public:
    // Generous: the sanitizers and a busy machine slow python's and the host's start.
    static constexpr int k_nStartSeconds = 120;

    // Everything lives in sDir (the caller removes it). False, with *pError, when a piece did
    // not start; what did start is ended by the destructor.
    bool BStart(const std::string &sDir, uint64_t ulHostClientID, uint64_t ulHostKelvoID, std::string *pError)
    {
        m_sDir = sDir;
        const std::string sCA = "cd '" + sDir + "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kl-test-ca "
                                "-keyout ca.key -out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
                                "-keyout server.key -out server.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
                                "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                                "-extfile ext.cnf -out server.pem";
        if (system(("(" + sCA + ") >/dev/null 2>&1").c_str()) != 0)
            return Fail(pError, "openssl could not make the test CA");
        const int nHostPort = FreeUDPPort();
        m_pHost = std::make_unique<CChildProcess>(
            std::vector<std::string>{std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address", "127.0.0.1", "--discovery",
                                     "--discovery-port", std::to_string(nHostPort), "--discovery-id", std::to_string(ulHostClientID),
                                     "--discovery-kelvoid", std::to_string(ulHostKelvoID), "--discovery-name", "Far Host",
                                     "--discovery-log", sDir + "/host.log", "--pairing", "--pairing-store", sDir,
                                     "--pairing-pin-file", PINFile(), "--pairing-grant-key-file", sDir + "/granted"},
            sDir + "/host.out");
        if (!BWaitForOutput(*m_pHost, "answering discovery"))
            return Fail(pError, "demo host: " + m_pHost->Output());
        m_pService = std::make_unique<CChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tools/remoteclientservice/remoteclientservice.py",
                                     "--cert", sDir + "/server.pem", "--key", sDir + "/server.key", "--proto-dir",
                                     std::string(KL_BINARY_DIR) + "/tools/remoteclientservice/py", "--log", ServiceLogPath(),
                                     "--host-client-id", std::to_string(ulHostClientID), "--host-kelvoid",
                                     std::to_string(ulHostKelvoID), "--host-port", std::to_string(nHostPort)},
            sDir + "/service.out");
        if (!BWaitForOutput(*m_pService, "control "))
            return Fail(pError, "service: " + m_pService->Output());
        const std::string sLine = m_pService->Output();
        std::istringstream in(sLine.substr(sLine.find("remoteclientservice https")));
        std::string a, b, c, d;
        in >> a >> b >> m_nHTTPSPort >> c >> m_nWSSPort >> d >> m_nControlPort;
        if (m_nControlPort <= 0)
            return Fail(pError, "service ports: " + sLine);
        return true;
    }

    // The directory's host:port for SetWebAPIHost, and the CA file its certificate chains to.
    std::string WebAPIHost() const { return "127.0.0.1:" + std::to_string(m_nHTTPSPort); }
    std::string CAFile() const { return m_sDir + "/ca.pem"; }
    std::string ServiceLog() const { return ReadFileText(ServiceLogPath()); }
    std::string HostLog() const { return ReadFileText(m_sDir + "/host.log"); }

    // The user types sPIN into the host: the host's PIN file, then the service's "pin" command.
    // False when the service did not take the command within the bound.
    bool BTypePINIntoHost(const std::string &sPIN)
    {
        {
            std::ofstream(PINFile()) << sPIN << "\n";
        }
        const std::string sCommand = "pin " + sPIN;
        const int h = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sin.sin_port = htons(uint16_t(m_nControlPort));
        sendto(h, sCommand.data(), sCommand.size(), 0, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
        close(h);
        for (int i = 0; i < k_nStartSeconds * 10; ++i) {
            if (ServiceLog().find("control " + sCommand) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    static bool Fail(std::string *pError, const std::string &s)
    {
        *pError = s;
        return false;
    }
    static int FreeUDPPort()
    {
        const int h = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t cub = sizeof(sin);
        const bool bOK = bind(h, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)) == 0 &&
                         getsockname(h, reinterpret_cast<sockaddr *>(&sin), &cub) == 0;
        close(h);
        return bOK ? ntohs(sin.sin_port) : 0;
    }
    static bool BWaitForOutput(CChildProcess &child, const char *pszText)
    {
        for (int i = 0; i < k_nStartSeconds * 10; ++i) {
            const std::string s = child.Output();
            if (s.find(pszText) != std::string::npos && s.find('\n', s.find(pszText)) != std::string::npos)
                return true;
            if (child.BExited())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string PINFile() const { return m_sDir + "/host-pin"; }
    std::string ServiceLogPath() const { return m_sDir + "/service.log"; }

    std::string m_sDir;
    int m_nHTTPSPort = 0, m_nWSSPort = 0, m_nControlPort = 0;
    // Declared last: ended first, the service before the host.
    std::unique_ptr<CChildProcess> m_pHost, m_pService;
};
