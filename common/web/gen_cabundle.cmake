# Writes the PEM certificate list IN into OUT as one NUL-terminated C string. Comment lines of
# the list are kept; each certificate goes into its own raw-string piece so no literal is huge.
file(READ "${IN}" _pem)
string(REPLACE "-----END CERTIFICATE-----" "-----END CERTIFICATE-----)KLCA\"\nR\"KLCA(" _pem "${_pem}")
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.\nextern const char g_szBuiltInCABundle[];\nconst char g_szBuiltInCABundle[] =\nR\"KLCA(${_pem})KLCA\";\n")
file(RENAME "${OUT}.tmp" "${OUT}")
