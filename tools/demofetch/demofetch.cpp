// demofetch: fetches one URL over HTTPS and keeps the body as a file in the preferences folder.
//
//   demofetch <url> <file name> [--ca <PEM file>]
//
// --ca trusts one extra certificate file (a local server's own certificate) besides the
// built-in bundle. The file name is a plain name inside the preferences folder, which is the build
// tree's demo-prefs folder unless the caller set XDG_DATA_HOME.

#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/crypto/crypto.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "kbase/threadsync.h"
#include "kutil/utlbuffer.h"
#include "tools/common/demoprefs.h"

int main(int argc, char **argv)
{
    if (argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        printf("usage: demofetch <url> <file name> [--ca <PEM file>]\n");
        return 0;
    }
    if (!BKeepDemoFilesInTheBuildTree()) {
        fprintf(stderr, "demofetch: cannot find the build tree it runs from\n");
        return 2;
    }
    // The process start-up's first step: the crypto set-up, before anything touches OpenSSL, so
    // that freed key material is wiped.
    CCrypto::Init();
    const char *pszURL = nullptr, *pszFileName = nullptr, *pszCA = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--ca") == 0 && i + 1 < argc)
            pszCA = argv[++i];
        else if (!pszURL)
            pszURL = argv[i];
        else if (!pszFileName)
            pszFileName = argv[i];
    }
    if (!pszURL || !pszFileName) {
        fprintf(stderr, "usage: demofetch <url> <file name> [--ca <PEM file>]\n");
        return 2;
    }
    if (strchr(pszFileName, '/') || strcmp(pszFileName, ".") == 0 || strcmp(pszFileName, "..") == 0 ||
        pszFileName[0] == '\0') {
        fprintf(stderr, "demofetch: the file name must be a plain name\n");
        return 2;
    }
    if (pszCA)
        SetWebRequestExtraCAFile(pszCA);

    // Holding the worker ourselves makes its end (and the join) happen here, before exit.
    CCURLRequestManager::GlobalAddRef();
    CThreadEvent done;
    std::mutex mutex;
    CUtlBuffer body;
    EWebRequestState eState = k_EWebRequestIdle;
    {
        CWebRequestManager manager;
        // The completion only copies the result out; the main thread does the rest.
        if (!manager.BStart(pszURL, [&](IWebRequest *pRequest) {
                std::lock_guard<std::mutex> lock(mutex);
                eState = pRequest->GetState();
                CUtlBuffer &received = pRequest->GetResponseBody();
                body.Put(received.Base(), received.TellPut());
                done.Set();
            })) {
            fprintf(stderr, "demofetch: could not start the request\n");
            return 1;
        }
        if (!done.Wait(60000)) {
            fprintf(stderr, "demofetch: no answer within 60 s\n");
            return 1;
        }
    }
    CCURLRequestManager::GlobalRelease();
    std::lock_guard<std::mutex> lock(mutex);
    if (eState != k_EWebRequestDone) {
        fprintf(stderr, "demofetch: the request failed\n");
        return 1;
    }
    const char *pszFolder = GetPrefPath();
    if (!pszFolder || !pszFolder[0] || !BWriteFile(pszFolder, pszFileName, body)) {
        fprintf(stderr, "demofetch: could not write %s into the preferences folder\n", pszFileName);
        return 1;
    }
    printf("demofetch: %d bytes from %s kept in %s%s\n", body.TellPut(), pszURL, pszFolder, pszFileName);
    return 0;
}
