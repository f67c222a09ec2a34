// CAppImages: the games played last on this device and a disk cache of one store header image
// per game.
//
// The list lives in recent_apps.txt in the preferences folder (decimal ids joined by "\n", most
// recent first, at most 10 after an addition). For each game the store is asked for its header
// asset; the image is downloaded once per URL into app_image_ID.jpg, with the URL it came from in
// app_image_ID.txt. The owner's thread keeps the list and draws; store replies and downloads
// finish on the web-request worker thread and touch only the cache files.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"

class CWebRequestManager;
class CStoreBrowse_GetItems_Response;
class IOverlayImage;
class IOverlayRenderer;
struct SDL_Renderer;
struct SDL_Texture;

class CAppImages
{
public:
    // pWebRequests null: only the list and the files already cached are used, nothing is fetched.
    CAppImages(CWebRequestManager *pWebRequests, int32 eUniverse, int32 eRealm);
    ~CAppImages();
    CAppImages(const CAppImages &) = delete;
    CAppImages &operator=(const CAppImages &) = delete;

    // Whether an id can be a game in the list: false for 0, above 0xFFFFFF, and for this
    // program's own store entries and tools.
    static bool BIsValidAppID(uint32 unAppID);
    // The cache files of one game in the preferences folder, the image and the URL it came
    // from (never fail; any id gives a path).
    static std::string GetImagePath(uint32 unAppID);
    static std::string GetImageURLPath(uint32 unAppID);

    // Reads recent_apps.txt when it is there (a missing file keeps the list as it was), drops
    // the lines that are not valid ids and asks the store about every game left.
    void LoadRecentApps();
    // Puts a valid id first (an invalid one is ignored), keeps at most 10 and saves the list
    // when m_bSaveRecentApps; a failed save is not reported and the list in memory stays.
    void AddRecentApp(uint32 unAppID);
    const std::vector<uint32> &GetRecentApps() const { return m_vecRecentApps; }

    // Starts the store query for one game; its reply reaches OnStoreItem on the web worker.
    // Nothing without a web-request manager or a web-API base; a failed query, a reply that
    // names no image and a failed download leave the cache as it was, without a log line.
    void GetStoreItem(uint32 unAppID);
    void OnStoreItem(const CStoreBrowse_GetItems_Response &response, uint32 unAppID);

    // The store query's URL for one game (empty when the web-API base is unknown).
    std::string BuildStoreItemURL(uint32 unAppID) const;
    // The image URL a reply names, or empty when it names none.
    std::string BuildImageURL(const CStoreBrowse_GetItems_Response &response) const;

    // The cached image as a texture of pRenderer, or null when missing or undecodable.
    SDL_Texture *CreateTexture(SDL_Renderer *pRenderer, uint32 unAppID);
    // The tilted collage of the cached images (opaque black without any), width x height, made
    // through pRenderer's CreateImageFromRGBA. Null without a renderer, when the pixels cannot
    // be made (see RenderBackgroundPixels) or the renderer refuses the image.
    IOverlayImage *CreateBackgroundSurface(IOverlayRenderer *pRenderer, int nWidth, int nHeight);
    // The collage's pixels, R G B A per pixel, rows of width * 4 bytes. Empty on failure: a side
    // of 0 or below or over 16384, or no canvas or software renderer to draw the images on.
    std::vector<uint8> RenderBackgroundPixels(int nWidth, int nHeight);

    bool m_bSaveRecentApps = true;

private:
    void SaveRecentApps();

    std::vector<uint32> m_vecRecentApps;
    CWebRequestManager *m_pWebRequests;
    int32 m_eUniverse;
    int32 m_eRealm;
};

// Percent-encoding of a URL query value: letters, digits, "-", ".", "_" and "~" stay, every
// other byte becomes "%" and two upper-case hex digits (never fails; empty gives empty).
std::string PercentEncodeURLValue(const std::string &sValue);

// The store's shared image host and its regional variant (realm 2): "host" or "host:port",
// reached over https. They are settings; the defaults name no reachable host. Any thread; a
// null host is stored as empty, and an empty host is returned as it is.
void SetAppImageHost(bool bRegional, const char *pszHost);
std::string GetAppImageHost(bool bRegional);
