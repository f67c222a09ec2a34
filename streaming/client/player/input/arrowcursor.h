// The player's own arrow cursor, stored in the program as a BMP file.
#pragma once

extern const unsigned char g_rgArrowCursorBMP[4234];
