// The recent-games list, the store artwork cache and the tilted background collage.
#include "streaming/client/servers/appimages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <SDL.h>
#include <SDL_image.h>

#include "common/crypto/crypto.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "kbase/imagesize.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/overlay/ioverlayrenderer.h"
#include "kelvomessages_storebrowse.pb.h"

namespace
{
constexpr size_t k_cMaxRecentApps = 10;
constexpr uint32 k_unMaxAppID = 0xFFFFFF;
// The most a cached image or a URL file may hold; larger files are treated as broken.
constexpr int k_cubMaxImageFile = 32 * 1024 * 1024;
// A store reply for one app is a few KiB; a longer one ends the request as failed.
constexpr uint32 k_cubMaxStoreReply = 16 * 1024 * 1024;
constexpr const char *k_pszRecentAppsFile = "recent_apps.txt";
// Image URLs longer than this are not fetched (a reply could otherwise repeat "${FILENAME}"
// and a long header name into an enormous text).
constexpr size_t k_cchMaxImageURL = 8192;

// This program's own store entry and the store's tool and runtime entries of ours: they are
// never games a user played, so they never enter the list and are never asked for.
constexpr uint32 k_unKelvoLinkStoreAppID = 3100010;
constexpr uint32 k_rgunExcludedAppIDs[12] = {
    k_unKelvoLinkStoreAppID, // this program
    3100000,                 // the desktop client
    3100001,                 // the desktop client's beta
    3100002,                 // the controller configurator
    3100003,                 // the runtime redistributables
    3100004,                 // the headset runtime
    3100005,                 // the headset runtime's beta
    3100006,                 // the dedicated-server tools
    3100007,                 // the shader pre-cache
    3100008,                 // the compatibility layer
    3100009,                 // the compatibility layer's runtime
    3100011,                 // this program's beta
};

std::mutex g_HostMutex;
std::string g_rgsImageHosts[2] = {"shared.images.kelvo.invalid", "shared.images.kelvo-cn.invalid"};

std::string PrefFile(const char *pszName)
{
    return PrefFilePath(pszName);
}

bool BReadSmallFile(const std::string &sPath, std::string *psOut)
{
    FILE *pFile = fopen(sPath.c_str(), "rb");
    if (!pFile)
        return false;
    psOut->clear();
    char rgchBuf[64 * 1024];
    size_t cubRead;
    bool bOK = true;
    while ((cubRead = fread(rgchBuf, 1, sizeof(rgchBuf), pFile)) > 0) {
        if (psOut->size() + cubRead > (size_t)k_cubMaxImageFile) {
            bOK = false;
            break;
        }
        psOut->append(rgchBuf, cubRead);
    }
    if (ferror(pFile))
        bOK = false;
    fclose(pFile);
    return bOK;
}

// Writes the file whole under a temporary name in the same folder and renames it into place, so
// a reader on another thread sees either the old file or the new one, never a torn one.
bool BWriteFileAtomically(const std::string &sPath, const void *pData, size_t cubData)
{
    if (sPath.empty()) // no preferences folder
        return false;
    std::string sTemp = sPath + ".tmp" + std::to_string((unsigned long)gettid());
    int fd = open(sTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, k_nPrivateFileMode);
    if (fd < 0)
        return false;
    const uint8 *pb = (const uint8 *)pData;
    size_t cubDone = 0;
    while (cubDone < cubData) {
        ssize_t n = write(fd, pb + cubDone, cubData - cubDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            unlink(sTemp.c_str());
            return false;
        }
        cubDone += (size_t)n;
    }
    if (close(fd) != 0 || rename(sTemp.c_str(), sPath.c_str()) != 0) {
        unlink(sTemp.c_str());
        return false;
    }
    return true;
}

// Replaces every sFrom by sTo; false when the text would grow beyond cchMax.
bool BReplaceAll(std::string *ps, const std::string &sFrom, const std::string &sTo, size_t cchMax)
{
    for (size_t pos = ps->find(sFrom); pos != std::string::npos; pos = ps->find(sFrom, pos + sTo.size())) {
        if (ps->size() - sFrom.size() + sTo.size() > cchMax)
            return false;
        ps->replace(pos, sFrom.size(), sTo);
    }
    return true;
}

std::string ImageURLForResponse(const CStoreBrowse_GetItems_Response &response, int32 eRealm)
{
    if (response.store_items_size() < 1)
        return std::string();
    const StoreItem &item = response.store_items(0);
    if (!item.has_assets_without_overrides())
        return std::string();
    const StoreItem_Assets &assets = item.assets_without_overrides();
    if (!assets.has_asset_url_format() || !assets.has_header())
        return std::string();
    if (assets.asset_url_format().size() > k_cchMaxImageURL || assets.header().size() > k_cchMaxImageURL)
        return std::string();
    std::string sURL = "https://" + GetAppImageHost(eRealm == 2) + "/store_item_assets/";
    if (!assets.asset_url_format().empty())
        sURL += assets.asset_url_format();
    if (!BReplaceAll(&sURL, "${FILENAME}", assets.header(), k_cchMaxImageURL))
        return std::string();
    return sURL;
}

// Downloads the image a store reply names unless the cache already holds that URL. Runs on the
// web worker and touches only the id's two cache files.
void FetchImageForResponse(CWebRequestManager *pWebRequests, int32 eRealm, const CStoreBrowse_GetItems_Response &response,
                           uint32 unAppID)
{
    if (!pWebRequests)
        return;
    std::string sURL = ImageURLForResponse(response, eRealm);
    if (sURL.empty())
        return;
    std::string sCachedURL;
    if (BReadSmallFile(CAppImages::GetImageURLPath(unAppID), &sCachedURL) && sCachedURL == sURL)
        return;
    pWebRequests->BStart(sURL.c_str(), [sURL, unAppID](IWebRequest *pRequest) {
        if (pRequest->GetState() != k_EWebRequestDone)
            return;
        CUtlBuffer &body = pRequest->GetResponseBody();
        const int cubBody = body.TellPut();
        if (cubBody <= 0 || cubBody > k_cubMaxImageFile || ((const char *)body.Base())[0] == '<')
            return;
        if (!BWriteFileAtomically(CAppImages::GetImagePath(unAppID), body.Base(), (size_t)cubBody))
            return;
        BWriteFileAtomically(CAppImages::GetImageURLPath(unAppID), sURL.data(), sURL.size());
    }, (uint32)k_cubMaxImageFile);
}
} // namespace

std::string PercentEncodeURLValue(const std::string &sValue)
{
    static const char k_rgchHex[] = "0123456789ABCDEF";
    std::string sOut;
    sOut.reserve(sValue.size() * 3);
    for (unsigned char ch : sValue) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' ||
            ch == '_' || ch == '~') {
            sOut += (char)ch;
        } else {
            sOut += '%';
            sOut += k_rgchHex[ch >> 4];
            sOut += k_rgchHex[ch & 15];
        }
    }
    return sOut;
}

void SetAppImageHost(bool bRegional, const char *pszHost)
{
    std::lock_guard<std::mutex> lock(g_HostMutex);
    g_rgsImageHosts[bRegional ? 1 : 0] = pszHost ? pszHost : "";
}

std::string GetAppImageHost(bool bRegional)
{
    std::lock_guard<std::mutex> lock(g_HostMutex);
    return g_rgsImageHosts[bRegional ? 1 : 0];
}

CAppImages::CAppImages(CWebRequestManager *pWebRequests, int32 eUniverse, int32 eRealm)
    : m_pWebRequests(pWebRequests), m_eUniverse(eUniverse), m_eRealm(eRealm)
{
}

CAppImages::~CAppImages() = default;

bool CAppImages::BIsValidAppID(uint32 unAppID)
{
    if (unAppID == 0 || unAppID > k_unMaxAppID)
        return false;
    return std::find(std::begin(k_rgunExcludedAppIDs), std::end(k_rgunExcludedAppIDs), unAppID) ==
           std::end(k_rgunExcludedAppIDs);
}

std::string CAppImages::GetImagePath(uint32 unAppID)
{
    return PrefFile(("app_image_" + std::to_string(unAppID) + ".jpg").c_str());
}

std::string CAppImages::GetImageURLPath(uint32 unAppID)
{
    return PrefFile(("app_image_" + std::to_string(unAppID) + ".txt").c_str());
}

void CAppImages::LoadRecentApps()
{
    std::string sText;
    if (BReadSmallFile(PrefFile(k_pszRecentAppsFile), &sText)) {
        m_vecRecentApps.clear();
        size_t pos = 0;
        while (pos <= sText.size()) {
            size_t end = sText.find('\n', pos);
            if (end == std::string::npos)
                end = sText.size();
            std::string sLine = sText.substr(pos, end - pos);
            if (!sLine.empty()) {
                // A line that is not a decimal id in range reads as 0, which is dropped below.
                char *pEnd = nullptr;
                errno = 0;
                unsigned long long ull = strtoull(sLine.c_str(), &pEnd, 10);
                bool bNumber = sLine[0] >= '0' && sLine[0] <= '9' && pEnd && (*pEnd == '\0' || *pEnd == '\r') && errno == 0;
                m_vecRecentApps.push_back(bNumber && ull <= 0xFFFFFFFFull ? (uint32)ull : 0);
            }
            pos = end + 1;
        }
    }
    for (size_t i = m_vecRecentApps.size(); i-- > 0;) {
        if (!BIsValidAppID(m_vecRecentApps[i]))
            m_vecRecentApps.erase(m_vecRecentApps.begin() + (ptrdiff_t)i);
        else
            GetStoreItem(m_vecRecentApps[i]);
    }
}

void CAppImages::AddRecentApp(uint32 unAppID)
{
    if (!BIsValidAppID(unAppID))
        return;
    auto it = std::find(m_vecRecentApps.begin(), m_vecRecentApps.end(), unAppID);
    if (it == m_vecRecentApps.begin() && it != m_vecRecentApps.end())
        return;
    if (it != m_vecRecentApps.end()) {
        m_vecRecentApps.erase(it);
        m_vecRecentApps.insert(m_vecRecentApps.begin(), unAppID);
    } else {
        m_vecRecentApps.insert(m_vecRecentApps.begin(), unAppID);
        if (m_vecRecentApps.size() > k_cMaxRecentApps)
            m_vecRecentApps.resize(k_cMaxRecentApps);
        GetStoreItem(unAppID);
    }
    if (m_bSaveRecentApps)
        SaveRecentApps();
}

void CAppImages::SaveRecentApps()
{
    std::string sText;
    for (size_t i = 0; i < m_vecRecentApps.size(); ++i) {
        if (i)
            sText += '\n';
        sText += std::to_string(m_vecRecentApps[i]);
    }
    BWriteFileAtomically(PrefFile(k_pszRecentAppsFile), sText.data(), sText.size());
}

std::string CAppImages::BuildStoreItemURL(uint32 unAppID) const
{
    CStoreBrowse_GetItems_Request request;
    request.add_ids()->set_appid(unAppID);
    request.mutable_context()->set_elanguage(0);
    request.mutable_context()->set_country_code("us");
    request.mutable_data_request()->set_include_assets_without_overrides(true);
    std::string sBytes = request.SerializeAsString();

    std::vector<char> vecBase64(CCrypto::Base64EncodedSize(sBytes.size(), nullptr) + 1);
    uint32 cchBase64 = (uint32)vecBase64.size();
    if (!CCrypto::Base64Encode(sBytes.data(), (uint32)sBytes.size(), vecBase64.data(), &cchBase64, nullptr))
        return std::string();
    std::string sBase64(vecBase64.data(), strnlen(vecBase64.data(), vecBase64.size()));

    CUtlString sBase = GetWebAPIBaseURL(m_eUniverse, false, m_eRealm);
    if (sBase.IsEmpty())
        return std::string();
    return std::string(sBase.String()) + "/IStoreBrowseService/GetItems/v1?input_protobuf_encoded=" +
           PercentEncodeURLValue(sBase64);
}

void CAppImages::GetStoreItem(uint32 unAppID)
{
    if (!m_pWebRequests)
        return;
    std::string sURL = BuildStoreItemURL(unAppID);
    if (sURL.empty())
        return;
    CWebRequestManager *pWebRequests = m_pWebRequests;
    const int32 eRealm = m_eRealm;
    // The completion may outlive this object: it carries what it needs by value.
    m_pWebRequests->BStart(sURL.c_str(), [pWebRequests, eRealm, unAppID](IWebRequest *pRequest) {
        if (pRequest->GetState() != k_EWebRequestDone)
            return;
        CUtlBuffer &body = pRequest->GetResponseBody();
        CStoreBrowse_GetItems_Response response;
        // A body that does not parse leaves the reply partly or wholly empty.
        response.ParsePartialFromArray(body.Base(), body.TellPut());
        FetchImageForResponse(pWebRequests, eRealm, response, unAppID);
    }, k_cubMaxStoreReply);
}

void CAppImages::OnStoreItem(const CStoreBrowse_GetItems_Response &response, uint32 unAppID)
{
    FetchImageForResponse(m_pWebRequests, m_eRealm, response, unAppID);
}

std::string CAppImages::BuildImageURL(const CStoreBrowse_GetItems_Response &response) const
{
    return ImageURLForResponse(response, m_eRealm);
}

SDL_Texture *CAppImages::CreateTexture(SDL_Renderer *pRenderer, uint32 unAppID)
{
    if (!pRenderer)
        return nullptr;
    std::string sData;
    if (!BReadSmallFile(GetImagePath(unAppID), &sData) || sData.empty() ||
        !BImageDimensionsWithin(sData.data(), sData.size()))
        return nullptr;
    SDL_RWops *pRW = SDL_RWFromConstMem(sData.data(), (int)sData.size());
    if (!pRW)
        return nullptr;
    SDL_Surface *pSurface = IMG_Load_RW(pRW, 1);
    if (!pSurface)
        return nullptr;
    SDL_Texture *pTexture = SDL_CreateTextureFromSurface(pRenderer, pSurface);
    SDL_FreeSurface(pSurface);
    return pTexture;
}

std::vector<uint8> CAppImages::RenderBackgroundPixels(int nWidth, int nHeight)
{
    std::vector<uint8> vecPixels;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 16384 || nHeight > 16384)
        return vecPixels;
    // Opaque black; with no image to show that is the whole collage, and no canvas is made.
    vecPixels.assign((size_t)nWidth * nHeight * 4, 0);
    for (size_t i = 3; i < vecPixels.size(); i += 4)
        vecPixels[i] = 255;
    if (m_vecRecentApps.empty())
        return vecPixels;

    // The rows are laid out on a square canvas as wide as the output's diagonal, so that the
    // canvas turned about the output's centre covers the whole output.
    const int nDiagonal = (int)std::ceil(std::sqrt((double)nWidth * nWidth + (double)nHeight * nHeight));
    SDL_Surface *pCanvas = SDL_CreateRGBSurfaceWithFormat(0, nDiagonal, nDiagonal, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer *pRenderer = pCanvas ? SDL_CreateSoftwareRenderer(pCanvas) : nullptr;
    if (!pRenderer) {
        if (pCanvas)
            SDL_FreeSurface(pCanvas);
        vecPixels.clear();
        return vecPixels;
    }
    std::vector<SDL_Texture *> vecTextures;
    for (uint32 unAppID : m_vecRecentApps) {
        if (SDL_Texture *pTexture = CreateTexture(pRenderer, unAppID))
            vecTextures.push_back(pTexture);
    }
    const size_t n = vecTextures.size();
    const float flScale = ((float)nWidth / 1280.0f + (float)nHeight / 720.0f) / 2.0f;
    const float flGap = 16.0f * flScale;
    const float flD = (float)nDiagonal;
    if (n > 0 && flD > flGap) {
        SDL_SetRenderDrawColor(pRenderer, 0, 0, 0, 255);
        SDL_RenderClear(pRenderer);
        int nRow = 0;
        float y = flGap;
        while (y < flD) {
            float x = flGap;
            int nTallest = 0;
            size_t k = 0;
            bool bFirst = true;
            do {
                SDL_Texture *pTexture = vecTextures[k];
                int w = 0, h = 0;
                SDL_QueryTexture(pTexture, nullptr, nullptr, &w, &h);
                SDL_SetTextureAlphaMod(pTexture, 89);
                SDL_SetTextureBlendMode(pTexture, SDL_BLENDMODE_BLEND);
                SDL_FRect rect = {x, y, (float)w * flScale, (float)h * flScale};
                if (bFirst)
                    rect.x -= rect.w * 0.25f * (float)(nRow % 3);
                SDL_RenderCopyF(pRenderer, pTexture, nullptr, &rect);
                nTallest = std::max(nTallest, (int)rect.h);
                bFirst = false;
                k = (k + 1) % n;
                x = flGap + rect.x + rect.w;
                // A zero-sized image would never advance the row.
                if (rect.w <= 0.0f)
                    break;
            } while (flD > x);
            ++nRow;
            y = y + flGap + (float)nTallest;
            std::reverse(vecTextures.begin(), vecTextures.end());
        }
        SDL_RenderFlush(pRenderer);

        // The canvas turned by -30 degrees (counter-clockwise on screen) about the output's
        // centre, sampled at each output pixel's centre (nearest canvas pixel). Turning straight
        // into the output keeps only the canvas and the output in memory, not the turned copies
        // and bounding-box surfaces a renderer's rotated copy makes.
        if (SDL_LockSurface(pCanvas) == 0) {
            const double flAngle = -30.0 * M_PI / 180.0;
            const double flCos = std::cos(flAngle), flSin = std::sin(flAngle);
            const double flHalfD = (double)nDiagonal / 2.0;
            const uint8 *pubCanvas = (const uint8 *)pCanvas->pixels;
            const size_t cubPitch = (size_t)pCanvas->pitch;
            for (int row = 0; row < nHeight; ++row) {
                const double dy = (double)row + 0.5 - (double)nHeight / 2.0;
                uint8 *pubOut = &vecPixels[(size_t)row * nWidth * 4];
                for (int col = 0; col < nWidth; ++col, pubOut += 4) {
                    const double dx = (double)col + 0.5 - (double)nWidth / 2.0;
                    const double u = std::floor(dx * flCos + dy * flSin + flHalfD);
                    const double v = std::floor(-dx * flSin + dy * flCos + flHalfD);
                    if (u < 0 || v < 0 || u >= nDiagonal || v >= nDiagonal)
                        continue;
                    memcpy(pubOut, pubCanvas + (size_t)v * cubPitch + (size_t)u * 4, 4);
                    pubOut[3] = 255;
                }
            }
            SDL_UnlockSurface(pCanvas);
        } else {
            vecPixels.clear();
        }
    }
    for (SDL_Texture *pTexture : vecTextures)
        SDL_DestroyTexture(pTexture);
    SDL_DestroyRenderer(pRenderer);
    SDL_FreeSurface(pCanvas);
    return vecPixels;
}

IOverlayImage *CAppImages::CreateBackgroundSurface(IOverlayRenderer *pRenderer, int nWidth, int nHeight)
{
    if (!pRenderer)
        return nullptr;
    std::vector<uint8> vecPixels = RenderBackgroundPixels(nWidth, nHeight);
    if (vecPixels.empty())
        return nullptr;
    return pRenderer->CreateImageFromRGBA(vecPixels.data(), nWidth, nHeight);
}
