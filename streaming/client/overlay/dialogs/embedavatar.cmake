# cmake -DIN=file.jpg -DOUT=file.cpp -P embedavatar.cmake: the default avatar as a byte array and
#   const uint8 *GetDefaultAvatarJPEG(uint32 *pcub)
file(READ ${IN} _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _bytes "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _arr "${_hex}")
file(WRITE ${OUT}.tmp "// Made from assets/overlay/avatars/default_avatar.jpg at build time; do not edit.\n#include \"kbase/ktypes.h\"\nnamespace {\nconst uint8 k_rgubDefaultAvatar[] = {${_arr}};\n}\nconst uint8 *GetDefaultAvatarJPEG(uint32 *pcub)\n{\n    *pcub = ${_bytes};\n    return k_rgubDefaultAvatar;\n}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
