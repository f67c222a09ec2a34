// The test PKI as tests/kelvonetworkingsockets/knl_make_pki.py writes it (DIR/pki.txt, one "name
// value" line per item), for the tests and the processes they start (the echo program, the demo
// host): its root trusted through the root-key setting, its signing CA in the certificate store,
// and one leaf's certificate and key on a sockets object.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/ikelvonetworkingsockets.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace knltest {

// The manifest's items by name; empty when the file cannot be read.
inline std::map<std::string, std::string> ReadPKIManifest(const std::string &strDir)
{
    std::map<std::string, std::string> map;
    std::ifstream f(strDir + "/pki.txt");
    std::string line;
    while (std::getline(f, line)) {
        const size_t sp = line.find(' ');
        if (sp != std::string::npos)
            map[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return map;
}

// Base64 text to bytes; empty when it does not decode.
inline std::string PKIFromBase64(const std::string &s)
{
    std::string out(s.size(), '\0');
    uint32 cb = uint32(out.size());
    if (!CCrypto::Base64Decode(s.data(), s.size(), out.data(), &cb, false))
        return std::string();
    out.resize(cb);
    return out;
}

// Trusts the PKI's root and adds its signing CAs (process-wide): s for app 730, d for any app
// (the streaming client's app 5000). False: the reason in errMsg (1024 bytes); the root may
// already be set.
inline bool BTrustTestPKI(const std::map<std::string, std::string> &manifest, char *errMsg)
{
    auto it = manifest.find("roottext");
    if (it == manifest.end()) {
        std::snprintf(errMsg, 1024, "no roottext in the PKI manifest");
        return false;
    }
    std::string strRoot = it->second;
    for (char &c : strRoot)
        if (c == '|')
            c = ' ';
    KelvoNetworkingSocketsLib::KelvoNetworkingGlobalLock lock("BTrustTestPKI");
    KelvoNetworkingSocketsLib::CertStore_SetHardcodedRootKey(strRoot.c_str());
    KelvoNetworkingSocketsLib::CertStore_SetAllowedClockSkew(86400);
    for (const char *pszCA : { "cert.s_root", "cert.d_root" }) {
        auto itCA = manifest.find(pszCA);
        if (itCA == manifest.end()) {
            std::snprintf(errMsg, 1024, "no %s in the PKI manifest", pszCA);
            return false;
        }
        if (!KelvoNetworkingSocketsLib::CertStore_AddCertFromBase64(itCA->second.c_str(), errMsg))
            return false;
    }
    return true;
}

// The Base64 text of a leaf's certificate-and-key blob (what a transport's certificate text
// holds); empty when the leaf is unknown.
inline std::string TestPKILeafBlobBase64(const std::map<std::string, std::string> &manifest, const std::string &strLeaf)
{
    auto it = manifest.find("blob." + strLeaf);
    return it == manifest.end() ? std::string() : it->second;
}

// The leaf's certificate and key on the sockets object. False: the reason in errMsg.
inline bool BSetTestPKILeaf(IKelvoNetworkingSockets &sockets, const std::map<std::string, std::string> &manifest,
                            const std::string &strLeaf, char *errMsg)
{
    const std::string blob = PKIFromBase64(TestPKILeafBlobBase64(manifest, strLeaf));
    if (blob.empty()) {
        std::snprintf(errMsg, 1024, "no certificate for %s in the PKI", strLeaf.c_str());
        return false;
    }
    return sockets.SetCertificate(blob.data(), int(blob.size()), errMsg);
}

} // namespace knltest
