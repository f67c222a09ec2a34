#!/usr/bin/env python3
"""Writes a C++ source that embeds compiled message catalogues.

Usage: langs_catalogues.py OUTPUT.cpp [CODE=FILE.mo ...]
"""
import sys


def main():
    out_path = sys.argv[1]
    pairs = [a.split("=", 1) for a in sys.argv[2:]]
    lines = ['// Generated at build time from assets/locale; do not edit.',
             '#include <cstring>', '', '#include "tstdlib/langs.h"', '', 'namespace {']
    entries = []
    for n, (code, path) in enumerate(sorted(pairs)):
        data = open(path, "rb").read()
        lines.append("const uint8 k_Catalogue%d[] = {" % n)
        for i in range(0, len(data), 16):
            lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
        lines.append("};")
        entries.append((code, n, len(data)))
    lines.append("struct EmbeddedCatalogue_t { const char *m_pszCode; LocaleCatalogImage_t m_Image; };")
    lines.append("const EmbeddedCatalogue_t k_Catalogues[] = {")
    for code, n, size in entries:
        lines.append('    { "%s", { k_Catalogue%d, %d } },' % (code, n, size))
    lines.append('    { nullptr, { nullptr, 0 } },')
    lines.append("};")
    lines.append("} // namespace")
    lines.append("")
    lines.append("const LocaleCatalogImage_t *FindEmbeddedCatalog(const char *pszLocaleCode)")
    lines.append("{")
    lines.append("    for (const EmbeddedCatalogue_t *p = k_Catalogues; pszLocaleCode && p->m_pszCode; ++p)")
    lines.append("        if (strcmp(p->m_pszCode, pszLocaleCode) == 0)")
    lines.append("            return &p->m_Image;")
    lines.append("    return nullptr;")
    lines.append("}")
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
