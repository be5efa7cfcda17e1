#pragma once

#include "engine/include/KepPlatform.h"

// The 128 x 32 image every dialog's texture slot 0 starts with: an uncompressed A8R8G8B8 DDS file
// held in memory, whose 16 x 16 cells the default control looks are cut from. Its pixels are drawn
// from the cell list in the .cpp file.
class KepGuiBuiltInTexture
{
public:
    static const int kWidth = 128;
    static const int kHeight = 32;
    static const unsigned kHeaderSize = 128;
    static const unsigned kImageSize = kHeaderSize + kWidth * kHeight * 4;

    // The whole file image, kImageSize bytes.
    static const unsigned char* GetImage();
    // The ARGB colour the image holds at a pixel; 0 outside it.
    static D3DCOLOR GetPixel(int x, int y);

    // Colours of the cells, for tests that look for them.
    static const D3DCOLOR kLight = 0xFFE6E6E6;
    static const D3DCOLOR kInk = 0xFF404040;
    static const D3DCOLOR kPaper = 0xFFFFFFFF;
    static const D3DCOLOR kFace = 0xFFC8C8C8;
};
