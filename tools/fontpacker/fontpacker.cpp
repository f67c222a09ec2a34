// Build-time tool: packs font faces into the UI font package and writes the source file that
// links bytes into the program.
//
//   fontpacker pack <package out> <source out> <symbol> <name>=<font file>...
//       every face becomes one CUIFontFilePB (name, bytes), enciphered with AES-CBC under the
//       package key, in one CUIFontFilePackagePB (version 1); the source embeds the package.
//   fontpacker embed <source out> <symbol> <file>
//       the source embeds the file as it is.
//
// The source defines `UIFontBlob_t <symbol>()`. It names the SHA-256 of the bytes, so a changed
// input changes the source text (and no compiler cache hands back an object with old bytes).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "streaming/client/overlay/uifontpackage.h"
#include "uifontfile_format.pb.h"

namespace {

bool ReadAll(const char *pszPath, std::string &out)
{
    FILE *f = fopen(pszPath, "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, n);
    bool bOK = !ferror(f);
    fclose(f);
    return bOK;
}

bool WriteAll(const char *pszPath, const std::string &data)
{
    FILE *f = fopen(pszPath, "wb");
    if (!f)
        return false;
    bool bOK = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && bOK;
}

bool WriteSource(const char *pszSource, const char *pszSymbol, const char *pszDataPath, const std::string &data)
{
    uint8 digest[32];
    CCrypto::SHA256((const uint8 *)data.data(), data.size(), digest);
    std::string strHex;
    char sz[4];
    for (uint8 b : digest) {
        snprintf(sz, sizeof(sz), "%02x", b);
        strHex += sz;
    }
    std::string s = "// Made by tools/fontpacker; do not edit.\n// sha256 " + strHex + "\n";
    s += "#include \"streaming/client/overlay/uifontpackage.h\"\n";
    s += "__asm__(\".section .rodata\\n.balign 16\\n.global " + std::string(pszSymbol) + "_bytes\\n" + pszSymbol +
         "_bytes:\\n.incbin \\\"" + pszDataPath + "\\\"\\n" + pszSymbol + "_end:\\n.byte 0\\n.previous\\n\");\n";
    s += "extern \"C\" const uint8 " + std::string(pszSymbol) + "_bytes[];\n";
    s += "UIFontBlob_t " + std::string(pszSymbol) + "() { return { " + pszSymbol + "_bytes, " +
         std::to_string(data.size()) + "u }; }\n";
    return WriteAll(pszSource, s);
}

int Usage()
{
    fprintf(stderr, "usage: fontpacker pack <package> <source> <symbol> <name>=<file>...\n"
                    "       fontpacker embed <source> <symbol> <file>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    if (strcmp(argv[1], "embed") == 0) {
        if (argc != 5)
            return Usage();
        std::string data;
        if (!ReadAll(argv[4], data)) {
            fprintf(stderr, "fontpacker: cannot read %s\n", argv[4]);
            return 1;
        }
        return WriteSource(argv[2], argv[3], argv[4], data) ? 0 : 1;
    }
    if (strcmp(argv[1], "pack") != 0 || argc < 6)
        return Usage();
    CCrypto::Init();
    CUIFontFilePackagePB package;
    package.set_package_version(1);
    for (int i = 5; i < argc; ++i) {
        const char *pszEq = strchr(argv[i], '=');
        if (!pszEq) {
            fprintf(stderr, "fontpacker: %s is not <name>=<file>\n", argv[i]);
            return 2;
        }
        CUIFontFilePB file;
        file.set_font_file_name(std::string(argv[i], pszEq - argv[i]));
        if (!ReadAll(pszEq + 1, *file.mutable_opentype_font_data())) {
            fprintf(stderr, "fontpacker: cannot read %s\n", pszEq + 1);
            return 1;
        }
        std::string plain = file.SerializeAsString();
        uint32 cubOut = CCrypto::GetAESCBCEncryptedSize((uint32)plain.size());
        std::vector<uint8> out(cubOut);
        if (!CCrypto::AESCBCEncrypt((const uint8 *)plain.data(), (uint32)plain.size(), out.data(), &cubOut,
                                    k_rgubUIFontPackageKey, k_cubUIFontPackageKey)) {
            fprintf(stderr, "fontpacker: cannot encipher %s\n", argv[i]);
            return 1;
        }
        package.add_encrypted_font_files()->set_encrypted_contents(out.data(), cubOut);
    }
    std::string data = package.SerializeAsString();
    if (!WriteAll(argv[2], data) || !WriteSource(argv[3], argv[4], argv[2], data)) {
        fprintf(stderr, "fontpacker: cannot write the output\n");
        return 1;
    }
    google::protobuf::ShutdownProtobufLibrary();
    return 0;
}
