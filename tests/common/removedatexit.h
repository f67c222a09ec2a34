// Paths in the temporary folder that a test makes for the whole run (a preferences folder that
// the player under test fills, a clip made by ffmpeg): removed, with everything in them, when the
// test process ends, so a run of the suite leaves nothing behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// Returns sPath, noted for removal at exit (any thread; noting a path twice is harmless).
inline const std::string &RemovedAtExit(const std::string &sPath)
{
    static std::mutex s_Mutex;
    static std::vector<std::string> *s_pvecPaths = nullptr;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_pvecPaths) {
        s_pvecPaths = new std::vector<std::string>;
        atexit([] {
            for (const std::string &s : *s_pvecPaths) {
                std::error_code ec;
                std::filesystem::remove_all(s, ec);
            }
        });
    }
    s_pvecPaths->push_back(sPath);
    return sPath;
}
