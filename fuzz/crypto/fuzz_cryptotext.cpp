// Key and text parsers of the crypto layer on arbitrary input. The first byte picks the parser,
// the rest is its input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    CCrypto::Init();
    uint8 ubWhich = data[0];
    // A NUL-terminated copy for the parsers that read text up to its NUL.
    std::vector<char> text(data + 1, data + size);
    size_t cch = text.size();
    text.push_back('\0');
    std::vector<uint8> out(cch + 16);
    uint32 cub = static_cast<uint32>(out.size());

    switch (ubWhich % 8) {
    case 0:
        CCrypto::Base64Decode(text.data(), cch, out.data(), &cub, (ubWhich & 8) != 0);
        cub = 0;
        CCrypto::Base64Decode(text.data(), cch, nullptr, &cub, true);
        cub = 3;
        CCrypto::Base64Decode(text.data(), cch, out.data(), &cub, false);
        break;
    case 1:
        CCrypto::HexDecode(text.data(), out.data(), &cub);
        break;
    case 2: {
        uint32 cchBody = static_cast<uint32>(cch);
        const char *pchBody = CCrypto::LocatePEMBody(text.data(), &cchBody, (ubWhich & 8) ? "PUBLIC KEY" : nullptr);
        if (pchBody && (pchBody < text.data() || pchBody + cchBody > text.data() + cch))
            __builtin_trap();
        break;
    }
    case 3: {
        CECSigningPrivateKey key;
        key.ParseOpenSSHPrivateKey(text.data(), cch);
        break;
    }
    case 4: {
        CECSigningPublicKey key;
        key.ParseSSHPublicKeyText(text.data(), cch);
        break;
    }
    case 5: {
        CRSAPublicKey pub;
        if (cch && pub.SetRawData(data + 1, size - 1)) {
            pub.GetModulus(out.data(), static_cast<uint32>(out.size()));
            pub.GetExponent(out.data(), static_cast<uint32>(out.size()));
        }
        EVP_PKEY_free(ParsePKCS8RSAPrivateKey(data + 1, size - 1));
        break;
    }
    case 6: {
        CRSAPrivateKey priv;
        priv.LoadFromBuffer(text.data(), cch);
        break;
    }
    case 7:
        CCrypto::Base64UrlDecode(out.data(), &cub, text.data(), static_cast<uint32>(cch));
        break;
    }
    return 0;
}
