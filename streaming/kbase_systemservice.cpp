// The inert system-service client.
#include "kbase/systemservice.h"

bool CSystemServiceClient::BInit(uint64 nOwner)
{
    m_pConnection = nullptr;
    m_nOwner = nOwner;
    return true;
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
    Message_t *pMessage = BuildCommand(m_pConnection, pszCommand);
    return pMessage && BSendMessage(pMessage);
}
