// The test PKI of the networking library's crypto tests, made once per build by
// knl_make_pki.py (openssl, ssh-keygen, protoc's python classes) into the build tree and read
// here: named keys, key ids, certificates as Base64, leaf private keys as OpenSSH text and
// certificate text blocks.
#pragma once

#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "tools/common/knl_pkifile.h"

namespace knltest {

class CTestPKI
{
public:
    static CTestPKI &Get()
    {
        static CTestPKI s_pki;
        return s_pki;
    }
    bool BOK() const { return m_bOK; }
    const std::string &Value(const std::string &name) const
    {
        static const std::string s_empty;
        auto it = m_mapValues.find(name);
        EXPECT_NE(it, m_mapValues.end()) << name;
        return it == m_mapValues.end() ? s_empty : it->second;
    }
    std::string CertBase64(const std::string &name) const { return Value("cert." + name); }
    unsigned long long KeyID(const std::string &name) const { return std::stoull(Value("keyid." + name)); }
    std::string PubKey(const std::string &name) const { return FromHex(Value("pub." + name)); }
    // The signed certificate's bytes.
    std::string CertBytes(const std::string &name) const { return FromBase64(CertBase64(name)); }
    std::string BlobBytes(const std::string &name) const { return FromBase64(Value("blob." + name)); }
    std::string KeyText(const std::string &name) const { return m_mapFiles.at(Value("keyfile." + name)); }
    std::string PEMText(const std::string &name) const { return m_mapFiles.at(Value("pemfile." + name)); }
    // The root key's OpenSSH text.
    std::string RootText() const
    {
        std::string s = Value("roottext");
        for (char &c : s)
            if (c == '|')
                c = ' ';
        return s;
    }
    // A store holding only the test root.
    static void ResetStoreWithRoot()
    {
        KelvoNetworkingSocketsLib::CertStore_Clear();
        KelvoNetworkingSocketsLib::CertStore_SetHardcodedRootKey(Get().RootText().c_str());
        KelvoNetworkingSocketsLib::CertStore_SetAllowedClockSkew(86400);
    }
    // Adds named certificates; false when one is refused.
    static bool AddCerts(std::initializer_list<const char *> names)
    {
        for (const char *n : names) {
            char err[1024] = {};
            if (!KelvoNetworkingSocketsLib::CertStore_AddCertFromBase64(Get().CertBase64(n).c_str(), err)) {
                ADD_FAILURE() << n << ": " << err;
                return false;
            }
        }
        return true;
    }

    static std::string FromHex(const std::string &hex)
    {
        std::string out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return out;
    }
    static std::string FromBase64(const std::string &b64) { return PKIFromBase64(b64); }

private:
    CTestPKI()
    {
        const std::string dir = KNL_PKI_DIR;
        std::ifstream manifest(dir + "/pki.txt");
        std::string line;
        while (std::getline(manifest, line)) {
            const size_t sp = line.find(' ');
            if (sp == std::string::npos)
                continue;
            const std::string name = line.substr(0, sp), value = line.substr(sp + 1);
            m_mapValues[name] = value;
            if (name.rfind("keyfile.", 0) == 0 || name.rfind("pemfile.", 0) == 0) {
                std::ifstream f(dir + "/" + value);
                std::stringstream ss;
                ss << f.rdbuf();
                m_mapFiles[value] = ss.str();
            }
        }
        m_bOK = !m_mapValues.empty();
    }

    bool m_bOK = false;
    std::map<std::string, std::string> m_mapValues;
    std::map<std::string, std::string> m_mapFiles;
};

} // namespace knltest
