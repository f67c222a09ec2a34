// klhosts art: adds games to the recent-games list, fetches their store artwork into the cache
// and writes the start-up screen's collage as a PNG.
//
//   klhosts art [--prefs FOLDER] [--out FILE.png] [--size WxH] [--universe N] [--realm N]
//               [--webapi-host HOST[:PORT]] [--image-host HOST[:PORT]] [--ca-file PEM] ID...
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "streaming/client/servers/appimages.h"

namespace
{
int ArtUsage()
{
    fprintf(stderr, "usage: klhosts art [--prefs FOLDER] [--out FILE.png] [--size WxH] [--universe N] [--realm N]\n"
                    "                   [--webapi-host HOST[:PORT]] [--image-host HOST[:PORT]] [--ca-file PEM] ID...\n");
    return 2;
}

bool BParseInt(const char *psz, long lMin, long lMax, long *pl)
{
    char *pEnd = nullptr;
    long l = strtol(psz, &pEnd, 10);
    if (!pEnd || *pEnd || pEnd == psz || l < lMin || l > lMax)
        return false;
    *pl = l;
    return true;
}
} // namespace

int RunArtCommand(int argc, char **argv)
{
    std::string sPrefs, sOut = "collage.png", sCAFile;
    int nWidth = 1280, nHeight = 720;
    long lUniverse = 1, lRealm = 0;
    std::vector<uint32> vecIDs;
    for (int i = 0; i < argc; ++i) {
        const char *pszArg = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (!strcmp(pszArg, "--prefs") && bHasValue) {
            sPrefs = argv[++i];
            if (sPrefs.empty() || sPrefs.back() != '/')
                sPrefs += '/';
        } else if (!strcmp(pszArg, "--out") && bHasValue) {
            sOut = argv[++i];
        } else if (!strcmp(pszArg, "--size") && bHasValue) {
            if (sscanf(argv[++i], "%dx%d", &nWidth, &nHeight) != 2 || nWidth <= 0 || nHeight <= 0 || nWidth > 8192 ||
                nHeight > 8192)
                return ArtUsage();
        } else if (!strcmp(pszArg, "--universe") && bHasValue) {
            if (!BParseInt(argv[++i], 1, 4, &lUniverse))
                return ArtUsage();
        } else if (!strcmp(pszArg, "--realm") && bHasValue) {
            if (!BParseInt(argv[++i], 0, 2, &lRealm))
                return ArtUsage();
        } else if (!strcmp(pszArg, "--webapi-host") && bHasValue) {
            // One host for both realms: a stand-in serves them alike.
            const char *pszHost = argv[++i];
            SetWebAPIHost(k_EWebAPIHostPublic, pszHost);
            SetWebAPIHost(k_EWebAPIHostChina, pszHost);
        } else if (!strcmp(pszArg, "--image-host") && bHasValue) {
            SetAppImageHost(false, argv[i + 1]);
            SetAppImageHost(true, argv[++i]);
        } else if (!strcmp(pszArg, "--ca-file") && bHasValue) {
            sCAFile = argv[++i];
        } else {
            long lID = 0;
            if (!BParseInt(pszArg, 1, 0xFFFFFF, &lID))
                return ArtUsage();
            vecIDs.push_back((uint32)lID);
        }
    }
    if (!sPrefs.empty())
        SetPrefPathOverrideForTesting(sPrefs.c_str());
    if (!sCAFile.empty())
        SetWebRequestExtraCAFile(sCAFile.c_str());
    if (SDL_Init(0) != 0) {
        fprintf(stderr, "klhosts: SDL: %s\n", SDL_GetError());
        return 1;
    }

    int nResult = 0;
    {
        CWebRequestManager manager;
        CAppImages images(&manager, (int32)lUniverse, (int32)lRealm);
        images.LoadRecentApps();
        for (uint32 unID : vecIDs) {
            if (!CAppImages::BIsValidAppID(unID))
                fprintf(stderr, "klhosts: %u is not a game id, skipped\n", unID);
            images.AddRecentApp(unID);
        }
        // Store queries and downloads finish on the web worker; wait for them (a minute at most).
        const double flEnd = GetTimeSeconds() + 60;
        while (manager.GetLiveRequestCountForTesting() > 0 && GetTimeSeconds() < flEnd)
            usleep(20 * 1000);
        if (manager.GetLiveRequestCountForTesting() > 0)
            fprintf(stderr, "klhosts: some downloads did not finish in time\n");
        manager.ReleaseAll();

        for (uint32 unID : images.GetRecentApps()) {
            bool bCached = BFileExistsNonEmpty(CAppImages::GetImagePath(unID).c_str());
            printf("%u\t%s\n", unID, bCached ? CAppImages::GetImagePath(unID).c_str() : "(no image)");
        }
        std::vector<uint8> vecPixels = images.RenderBackgroundPixels(nWidth, nHeight);
        SDL_Surface *pSurface = vecPixels.empty() ? nullptr
                                                  : SDL_CreateRGBSurfaceWithFormatFrom(vecPixels.data(), nWidth, nHeight, 32,
                                                                                       nWidth * 4, SDL_PIXELFORMAT_ABGR8888);
        if (!pSurface || IMG_SavePNG(pSurface, sOut.c_str()) != 0) {
            fprintf(stderr, "klhosts: cannot write %s: %s\n", sOut.c_str(), SDL_GetError());
            nResult = 1;
        } else {
            printf("collage\t%s\n", sOut.c_str());
        }
        if (pSurface)
            SDL_FreeSurface(pSurface);
    }
    fflush(stdout);
    SDL_Quit();
    return nResult;
}
