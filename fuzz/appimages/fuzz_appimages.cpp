// Store reply bodies as the web API sends them, through the reply parse and the image-URL
// building that OnStoreItem does (no manager: nothing is fetched).
#include <cstddef>
#include <cstdint>
#include <string>

#include "streaming/client/servers/appimages.h"
#include "kelvomessages_storebrowse.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    if (cubData > 1 << 20)
        return 0;
    CStoreBrowse_GetItems_Response response;
    response.ParsePartialFromArray(pData, (int)cubData);
    for (int32 eRealm : {0, 2}) {
        CAppImages images(nullptr, 1, eRealm);
        std::string sURL = images.BuildImageURL(response);
        (void)PercentEncodeURLValue(sURL);
        images.OnStoreItem(response, 440);
    }
    return 0;
}
