// The inert system-service client.
#include "kbase/systemservice.h"

#include <string>

namespace {

SystemServiceTraceFn_t g_pfnTrace = nullptr;

void Trace(const char *pszOperation)
{
    if (g_pfnTrace)
        g_pfnTrace(pszOperation);
}

} // namespace

void SetSystemServiceTraceForTesting(SystemServiceTraceFn_t pfnTrace)
{
    g_pfnTrace = pfnTrace;
}

bool CSystemServiceClient::BInit(uint64 nOwner)
{
    Trace("BInit");
    m_pConnection = nullptr;
    m_nOwner = nOwner;
    return true;
}

void CSystemServiceClient::Shutdown()
{
    Trace("Shutdown");
}

void CSystemServiceClient::RunFrame()
{
    Trace("RunFrame");
}

int CSystemServiceClient::GetDeviceState() const
{
    Trace("GetDeviceState");
    return 0;
}

void CSystemServiceClient::SetStreamingActive(bool bActive)
{
    Trace(bActive ? "SetStreamingActive(true)" : "SetStreamingActive(false)");
}

CSystemServiceClient::Message_t *CSystemServiceClient::BuildCommand(void *, const char *)
{
    return nullptr;
}

bool CSystemServiceClient::BSendMessage(Message_t *)
{
    return true;
}

bool CSystemServiceClient::BSendCommand(const char *pszCommand)
{
    if (g_pfnTrace)
        Trace(("Send " + std::string(pszCommand)).c_str());
    Message_t *pMessage = BuildCommand(m_pConnection, pszCommand);
    return pMessage && BSendMessage(pMessage);
}
