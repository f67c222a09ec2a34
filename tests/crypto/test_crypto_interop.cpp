// Interoperation with the real tools: RSA keys, OAEP and signatures with the openssl command,
// PEM read by `openssl pkey`, and Ed25519 key text with ssh-keygen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "test_crypto_helpers.h"

namespace {

class CryptoInterop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char szDir[] = "/tmp/kl-crypto-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(szDir));
        m_strDir = szDir;
    }
    void TearDown() override { Run("rm -rf '" + m_strDir + "'"); }

    std::string Path(const char *pszName) const { return m_strDir + "/" + pszName; }

    // Runs a shell command; returns its standard output, and its exit status in *pnStatus.
    static std::string Run(const std::string &strCmd, int *pnStatus = nullptr)
    {
        FILE *p = popen(strCmd.c_str(), "r");
        std::string strOut;
        char rgch[4096];
        size_t cub;
        while (p && (cub = fread(rgch, 1, sizeof(rgch), p)) > 0)
            strOut.append(rgch, cub);
        int nStatus = p ? pclose(p) : -1;
        if (pnStatus)
            *pnStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        return strOut;
    }

    // Files that may hold keys are created with mode 0600.
    static void WriteFile(const std::string &strPath, const void *pData, size_t cub)
    {
        int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(static_cast<ssize_t>(cub), write(fd, pData, cub));
        close(fd);
    }

    static std::string ReadFile(const std::string &strPath)
    {
        std::string str;
        FILE *f = fopen(strPath.c_str(), "rb");
        if (!f)
            return str;
        char rgch[4096];
        size_t cub;
        while ((cub = fread(rgch, 1, sizeof(rgch), f)) > 0)
            str.append(rgch, cub);
        fclose(f);
        return str;
    }

    static std::string Trim(std::string str)
    {
        while (!str.empty() && (str.back() == '\n' || str.back() == '\r' || str.back() == ' '))
            str.pop_back();
        return str;
    }

    std::string m_strDir;
};

} // namespace

TEST_F(CryptoInterop, RsaWithOpenSSLCommand)
{
    int nStatus = 0;
    Run("openssl genrsa -out " + Path("k.pem") + " 2048 2>/dev/null", &nStatus);
    ASSERT_EQ(0, nStatus);
    Run("openssl pkcs8 -topk8 -nocrypt -in " + Path("k.pem") + " -outform DER -out " + Path("k.der"), &nStatus);
    ASSERT_EQ(0, nStatus);
    Run("openssl pkey -in " + Path("k.pem") + " -pubout -out " + Path("pub.pem"), &nStatus);
    ASSERT_EQ(0, nStatus);
    Run("openssl pkey -pubin -in " + Path("pub.pem") + " -outform DER -out " + Path("pub.der"), &nStatus);
    ASSERT_EQ(0, nStatus);
    std::string strPrivDer = ReadFile(Path("k.der")), strPubDer = ReadFile(Path("pub.der"));

    CRSAPrivateKey priv;
    ASSERT_TRUE(priv.SetRawData(strPrivDer.data(), strPrivDer.size()));
    CRSAPublicKey pub;
    priv.GetPublicKey(&pub);
    ASSERT_TRUE(pub.BRawDataEquals(strPubDer.data(), strPubDer.size()));

    // Our OAEP, their decryption; their OAEP, our decryption.
    const std::string strSecret = "pairing secret: 0123456789abcdef";
    uint8 rgubCt[256];
    uint32 cubCt = sizeof(rgubCt);
    ASSERT_TRUE(CCrypto::RSAEncrypt(reinterpret_cast<const uint8 *>(strSecret.data()), strSecret.size(), rgubCt, &cubCt, pub));
    WriteFile(Path("ours.ct"), rgubCt, cubCt);
    EXPECT_EQ(strSecret, Run("openssl pkeyutl -decrypt -inkey " + Path("k.pem") +
                             " -pkeyopt rsa_padding_mode:oaep -in " + Path("ours.ct")));
    WriteFile(Path("plain"), strSecret.data(), strSecret.size());
    Run("openssl pkeyutl -encrypt -pubin -inkey " + Path("pub.pem") + " -pkeyopt rsa_padding_mode:oaep -in " + Path("plain") +
            " -out " + Path("theirs.ct"), &nStatus);
    ASSERT_EQ(0, nStatus);
    std::string strTheirs = ReadFile(Path("theirs.ct"));
    uint8 rgubPlain[256];
    uint32 cubPlain = sizeof(rgubPlain);
    ASSERT_TRUE(CCrypto::RSADecrypt(reinterpret_cast<const uint8 *>(strTheirs.data()), strTheirs.size(), rgubPlain, &cubPlain, priv));
    EXPECT_EQ(strSecret, std::string(reinterpret_cast<char *>(rgubPlain), cubPlain));

    // Signatures both ways, SHA-256 and SHA-1.
    uint8 rgubSig[256];
    uint32 cubSig = sizeof(rgubSig);
    ASSERT_TRUE(CCrypto::RSASignSHA256(reinterpret_cast<const uint8 *>(strSecret.data()), strSecret.size(), rgubSig, &cubSig, priv));
    WriteFile(Path("ours.sig"), rgubSig, cubSig);
    EXPECT_EQ("Verified OK", Trim(Run("openssl dgst -sha256 -verify " + Path("pub.pem") + " -signature " +
                                      Path("ours.sig") + " " + Path("plain"))));
    for (const char *pszDigest : { "sha256", "sha1" }) {
        Run(std::string("openssl dgst -") + pszDigest + " -sign " + Path("k.pem") + " -out " + Path("theirs.sig") + " " +
                Path("plain"), &nStatus);
        ASSERT_EQ(0, nStatus);
        std::string strSig = ReadFile(Path("theirs.sig"));
        auto fnVerify = strcmp(pszDigest, "sha256") == 0 ? CCrypto::RSAVerifySignatureSHA256 : CCrypto::RSAVerifySignature;
        EXPECT_TRUE(fnVerify(reinterpret_cast<const uint8 *>(strSecret.data()), strSecret.size(),
                             reinterpret_cast<const uint8 *>(strSig.data()), strSig.size(), pub)) << pszDigest;
        EXPECT_FALSE(fnVerify(reinterpret_cast<const uint8 *>(strSecret.data()), strSecret.size() - 1,
                              reinterpret_cast<const uint8 *>(strSig.data()), strSig.size(), pub)) << pszDigest;
    }

    // The PEM we write is what `openssl pkey` reads back to the same DER.
    for (bool bPrivate : { false, true }) {
        const CRSAKeyBase &key = bPrivate ? static_cast<const CRSAKeyBase &>(priv) : pub;
        uint32 cchPem = 0;
        ASSERT_TRUE(key.GetAsPEMText(nullptr, 0, &cchPem));
        std::string strPem(cchPem, '\0');
        ASSERT_TRUE(key.GetAsPEMText(strPem.data(), cchPem, &cchPem));
        WriteFile(Path("ours.pem"), strPem.data(), cchPem - 1);
        Run(std::string("openssl pkey -check ") + (bPrivate ? "" : "-pubin -pubcheck ") + "-in " + Path("ours.pem") +
                " -noout", &nStatus);
        ASSERT_EQ(0, nStatus) << bPrivate;
        Run(std::string(bPrivate ? "openssl pkcs8 -topk8 -nocrypt " : "openssl pkey -pubin ") + "-in " + Path("ours.pem") +
                " -outform DER -out " + Path("back.der"), &nStatus);
        ASSERT_EQ(0, nStatus) << bPrivate;
        EXPECT_TRUE((bPrivate ? strPrivDer : strPubDer) == ReadFile(Path("back.der"))) << bPrivate;
    }

    // One key, four text forms, identical bytes; the caller's text is zeroed every time.
    std::string strPem = ReadFile(Path("k.pem"));
    std::string strBase64;
    for (size_t i = strPem.find('\n') + 1; i < strPem.size() && strPem[i] != '-'; ++i)
        strBase64 += strPem[i];
    std::string strHexUpper = Run("od -An -v -tx1 " + Path("k.der") + " | tr -d ' \\n' | tr a-f A-F");
    std::string strHexLower = Run("od -An -v -tx1 " + Path("k.der") + " | tr -d ' \\n'");
    for (std::string strForm : { strPem, strBase64, strPrivDer, strHexUpper, strHexLower }) {
        CRSAPrivateKey loaded;
        ASSERT_TRUE(loaded.LoadFromBuffer(strForm.data(), strForm.size())) << strForm.substr(0, 8);
        EXPECT_TRUE(loaded == priv);
        EXPECT_EQ(std::string(strForm.size(), '\0'), strForm);
    }
}

TEST_F(CryptoInterop, Ed25519KeyTextWithSshKeygen)
{
    int nStatus = 0;
    Run("ssh-keygen -q -t ed25519 -N '' -C 'someone@host' -f " + Path("id"), &nStatus);
    ASSERT_EQ(0, nStatus);
    std::string strPriv = ReadFile(Path("id")), strPub = ReadFile(Path("id.pub"));
    CECSigningPrivateKey theirPriv;
    CECSigningPublicKey theirPub;
    ASSERT_TRUE(theirPriv.LoadFromBuffer(strPriv.data(), strPriv.size()));
    ASSERT_TRUE(theirPub.LoadFromBuffer(strPub.data(), strPub.size()));
    EXPECT_EQ(std::string(strPub.size(), '\0'), strPub);
    EXPECT_TRUE(theirPriv.MatchesPublicKey(theirPub));

    // Our line for their key, without and with a comment.
    std::string strLine = ReadFile(Path("id.pub"));
    uint32 cchNeeded = 0;
    ASSERT_TRUE(theirPub.WriteOpenSSHPublicKeyText(nullptr, 0, &cchNeeded, nullptr));
    EXPECT_EQ(82u, cchNeeded);
    ASSERT_TRUE(theirPub.WriteOpenSSHPublicKeyText(nullptr, 0, &cchNeeded, "host"));
    EXPECT_EQ(87u, cchNeeded);
    char rgchLine[128];
    ASSERT_TRUE(theirPub.WriteOpenSSHPublicKeyText(rgchLine, sizeof(rgchLine), &cchNeeded, "someone@host"));
    EXPECT_EQ(Trim(strLine), rgchLine);
    EXPECT_FALSE(theirPub.WriteOpenSSHPublicKeyText(rgchLine, 81, nullptr, nullptr));

    // Our private text is read by ssh-keygen, which derives our public line from it.
    CECSigningPublicKey ourPub;
    CECSigningPrivateKey ourPriv;
    CCrypto::MakeSigningKeyPair(&ourPub, &ourPriv);
    ASSERT_TRUE(ourPriv.WriteOpenSSHPrivateKeyText(nullptr, 0, &cchNeeded));
    std::string strOurs(cchNeeded, '\0');
    ASSERT_TRUE(ourPriv.WriteOpenSSHPrivateKeyText(strOurs.data(), cchNeeded, &cchNeeded));
    strOurs.resize(cchNeeded - 1);
    WriteFile(Path("ours"), strOurs.data(), strOurs.size());
    ASSERT_TRUE(ourPub.WriteOpenSSHPublicKeyText(rgchLine, sizeof(rgchLine), nullptr, nullptr));
    EXPECT_EQ(rgchLine, Trim(Run("ssh-keygen -y -f " + Path("ours") + " 2>&1")));

    CECSigningPrivateKey reloaded;
    std::string strCopy = strOurs;
    ASSERT_TRUE(reloaded.LoadFromBuffer(strCopy.data(), strCopy.size()));
    EXPECT_TRUE(reloaded == ourPriv);
    EXPECT_TRUE(reloaded.MatchesPublicKey(ourPub));

    // A key text in which the public half of the private string differs in one byte: refused.
    {
        uint32 cchBody = static_cast<uint32>(strOurs.size());
        const char *pchBody = CCrypto::LocatePEMBody(strOurs.c_str(), &cchBody, "OPENSSH PRIVATE KEY");
        ASSERT_NE(nullptr, pchBody);
        uint8 rgubBlob[512];
        uint32 cubBlob = sizeof(rgubBlob);
        ASSERT_TRUE(CCrypto::Base64Decode(pchBody, cchBody, rgubBlob, &cubBlob, true));
        // magic 15, none/none/empty 20, count 4, public 55, section length 4, checks 8, type 15,
        // public 36, private length 4, seed 32: then the public half.
        rgubBlob[15 + 20 + 4 + 55 + 4 + 8 + 15 + 36 + 4 + 32] ^= 0x01;
        uint32 cchPem = 0;
        CCrypto::WritePEM(nullptr, 0, &cchPem, rgubBlob, cubBlob, "OPENSSH PRIVATE KEY");
        std::string strBad(cchPem, '\0');
        ASSERT_TRUE(CCrypto::WritePEM(strBad.data(), cchPem, nullptr, rgubBlob, cubBlob, "OPENSSH PRIVATE KEY"));
        CECSigningPrivateKey bad;
        EXPECT_FALSE(bad.LoadFromBuffer(strBad.data(), strBad.size()));
        EXPECT_FALSE(bad.IsValid());
    }

    // Encrypted keys are refused with their own assertion.
    Run("ssh-keygen -q -t ed25519 -N 'pass phrase' -f " + Path("enc"), &nStatus);
    ASSERT_EQ(0, nStatus);
    std::string strEnc = ReadFile(Path("enc"));
    CAssertRecorder recorder;
    CECSigningPrivateKey enc;
    EXPECT_FALSE(enc.LoadFromBuffer(strEnc.data(), strEnc.size()));
    EXPECT_TRUE(recorder.Saw("Tried to use encrypted OpenSSH private key"));

    // Public lines: with or without a comment the same key; wrong word or Base64 start fails.
    std::string strNoComment = std::string(rgchLine);
    std::string strWithComment = strNoComment + " me@there";
    CECSigningPublicKey a, b, c;
    ASSERT_TRUE(a.ParseSSHPublicKeyText(strNoComment.c_str(), strNoComment.size()));
    ASSERT_TRUE(b.ParseSSHPublicKeyText(strWithComment.c_str(), strWithComment.size()));
    EXPECT_TRUE(a == b);
    std::string strWrongWord = "ssh-rsa " + strNoComment.substr(12);
    std::string strWrongStart = "ssh-ed25519 BBBB" + strNoComment.substr(16);
    EXPECT_FALSE(c.ParseSSHPublicKeyText(strWrongWord.c_str(), strWrongWord.size()));
    EXPECT_FALSE(c.ParseSSHPublicKeyText(strWrongStart.c_str(), strWrongStart.size()));
}
