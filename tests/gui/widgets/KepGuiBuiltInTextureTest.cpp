/*
 * Checks the texture image built into the program, first as the bytes of a DDS file and then as
 * pixels. The header is compared field by field through U32At, and the picture is sampled through
 * GetPixel at points that tell the cells of the default control looks apart.
 */
#include "client/gui/widgets/resources/KepGuiBuiltInTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

// Puts the value together byte by byte, lowest first, so it needs no alignment: the bytes 07 10 08
// 00 give 0x81007.
uint32_t U32At(const unsigned char* bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

}

TEST(KepGuiBuiltInTexture, IsAnUncompressedArgbDdsOf128By32)
{
    const unsigned char* image = KepGuiBuiltInTexture::GetImage();
    // 4 bytes of magic, 124 of header and 128 * 32 * 4 = 16384 of pixels.
    EXPECT_EQ(16512u, KepGuiBuiltInTexture::kImageSize);
    EXPECT_EQ(0, std::memcmp(image, "DDS ", 4));
    struct Field
    {
        size_t offset;
        uint32_t value;
        const char* name;
    };
    // Offsets count from the start of the file, so the header begins at 4, after the magic. The
    // pitch entry holds the size of the whole picture, 16384, not that of one 512-byte row.
    const Field fields[] = {
        { 4, 124, "header size" },
        { 8, 0x81007, "flags" },
        { 12, 32, "height" },
        { 16, 128, "width" },
        { 20, 16384, "pitch" },
        { 24, 0, "depth" },
        { 28, 0, "mip levels" },
        { 76, 32, "pixel format size" },
        { 80, 0x41, "pixel format flags" },
        { 84, 0, "four cc" },
        { 88, 32, "bits" },
        { 92, 0xFF0000, "red mask" },
        { 96, 0xFF00, "green mask" },
        { 100, 0xFF, "blue mask" },
        { 104, 0xFF000000u, "alpha mask" },
        { 108, 0x1000, "caps" },
        { 112, 0, "caps 2" },
    };
    for (const Field& field : fields)
        EXPECT_EQ(field.value, U32At(image, field.offset)) << field.name;
}

TEST(KepGuiBuiltInTexture, HoldsTheCellsOfTheDefaultLooks)
{
    struct Probe
    {
        int x;
        int y;
        D3DCOLOR colour;
        const char* what;
    };
    const D3DCOLOR light = KepGuiBuiltInTexture::kLight;
    const D3DCOLOR ink = KepGuiBuiltInTexture::kInk;
    const D3DCOLOR paper = KepGuiBuiltInTexture::kPaper;
    const D3DCOLOR face = KepGuiBuiltInTexture::kFace;
    // Sums such as 64 + 4 are a cell's origin plus the offset inside it, on a grid of 16 pixels.
    // Colour 0 stands for places where nothing is painted.
    const Probe probes[] = {
        { 2, 2, light, "plain area, top left" },
        { 13, 13, light, "plain area, bottom right" },
        { 0, 16, ink, "box frame outline" },
        { 8, 24, paper, "box inside" },
        { 32, 16, ink, "button outline" },
        { 40, 24, face, "button face" },
        { 48, 0, ink, "check box outline" },
        { 56, 2, paper, "check box inside" },
        { 64 + 4, 8, ink, "check mark" },
        { 64 + 2, 2, paper, "checked box beside the mark" },
        { 48, 16, 0, "radio frame corner" },
        { 48 + 7, 16 + 1, ink, "radio ring" },
        { 64 + 7, 16 + 7, ink, "radio dot" },
        { 48 + 7, 16 + 7, paper, "radio frame inside" },
        { 80 + 7, 7, ink, "up arrow" },
        { 80 + 7, 16 + 8, ink, "down arrow" },
        { 96, 0, ink, "thumb outline" },
        { 112 + 8, 7, light, "slider groove" },
        { 112 + 8, 2, 0, "above the slider groove" },
        { 112, 16, ink, "slider button outline" },
        { 96 + 8, 16 + 8, face, "combo button face" },
        { 20, 4, 0, "an unused cell" },
        { 127, 31, ink, "the last pixel" },
        { 128, 0, 0, "outside" },
    };
    // Colours have to match exactly, alpha included. x 128 is one past the last column, and
    // GetPixel answers 0 there.
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.colour, KepGuiBuiltInTexture::GetPixel(probe.x, probe.y)) << probe.what;
}
