// The remote-client service stand-in (tools/remoteclientservice) as a test's child process: run
// with a test web CA's server certificate and the build's python classes, the ports it prints
// once everything listens read back.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/childprocess.h"
#include "tests/common/realwait.h"

struct CRemoteClientServicePorts
{
    int m_nHTTPS = 0, m_nWSS = 0, m_nControl = 0;
};

// vecLauncher runs python (empty, or e.g. "ip netns exec NS"); strCADir holds server.pem and
// server.key; vecOptions are the stand-in's other options. False when its start line did not come
// within nBoundMs (the process is left to *ppChild to end); *pstrOutput holds its output.
inline bool BStartRemoteClientService(const std::vector<std::string> &vecLauncher, const std::string &strCADir,
                                      const std::vector<std::string> &vecOptions, const std::string &strOutputPath,
                                      int nBoundMs, std::unique_ptr<CChildProcess> *ppChild, CRemoteClientServicePorts *pPorts,
                                      std::string *pstrOutput)
{
    std::vector<std::string> vecArgs = vecLauncher;
    vecArgs.insert(vecArgs.end(), { "/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tools/remoteclientservice/remoteclientservice.py",
                                    "--cert", strCADir + "/server.pem", "--key", strCADir + "/server.key", "--proto-dir",
                                    std::string(KL_BINARY_DIR) + "/tools/remoteclientservice/py" });
    vecArgs.insert(vecArgs.end(), vecOptions.begin(), vecOptions.end());
    *ppChild = std::make_unique<CChildProcess>(vecArgs, strOutputPath);
    const char *const pszStart = "remoteclientservice https";
    const bool bStarted = BWaitReal(
        [&] {
            *pstrOutput = ReadFile(strOutputPath);
            const size_t i = pstrOutput->find(pszStart);
            return i != std::string::npos && pstrOutput->find('\n', i) != std::string::npos;
        },
        nBoundMs);
    if (!bStarted)
        return false;
    std::istringstream in(pstrOutput->substr(pstrOutput->find(pszStart)));
    std::string a, b, c, d;
    in >> a >> b >> pPorts->m_nHTTPS >> c >> pPorts->m_nWSS >> d >> pPorts->m_nControl;
    return pPorts->m_nControl > 0;
}
