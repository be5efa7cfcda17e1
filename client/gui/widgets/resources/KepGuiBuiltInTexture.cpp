#include "client/gui/widgets/resources/KepGuiBuiltInTexture.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace
{

enum CellShape
{
    ShapeFill,    // every pixel the fill colour
    ShapeFrame,   // a one-pixel ink outline around the fill
    ShapeCheck,   // a frame with a check mark
    ShapeArrowUp, // a frame with an arrow head
    ShapeArrowDown,
    ShapeTrack, // a horizontal groove across the cell
    ShapeRing,  // a round frame
    ShapeDot,   // a round frame with a dot inside
};

struct Cell
{
    int x;
    int y;
    CellShape shape;
    D3DCOLOR fill;
};

const D3DCOLOR kLight = KepGuiBuiltInTexture::kLight;
const D3DCOLOR kPaper = KepGuiBuiltInTexture::kPaper;
const D3DCOLOR kFace = KepGuiBuiltInTexture::kFace;
const D3DCOLOR kInk = KepGuiBuiltInTexture::kInk;
const int kCellSize = 16;

// The cells the default control looks use (left, top of each 16 x 16 cell); the rest of the
// image stays transparent.
const Cell kCells[] = {
    { 0, 0, ShapeFill, kLight },       // plain area: selections, scroll tracks
    { 48, 0, ShapeFrame, kPaper },     // check box frame
    { 64, 0, ShapeCheck, kPaper },     // checked box
    { 80, 0, ShapeArrowUp, kFace },    // scroll up button
    { 96, 0, ShapeFrame, kFace },      // scroll thumb
    { 112, 0, ShapeTrack, kLight },    // slider track
    { 0, 16, ShapeFrame, kPaper },     // box of edit, list, combo and gauge
    { 32, 16, ShapeFrame, kFace },     // button
    { 48, 16, ShapeRing, kPaper },     // radio button frame
    { 64, 16, ShapeDot, kPaper },      // checked radio button
    { 80, 16, ShapeArrowDown, kFace }, // scroll down button
    { 96, 16, ShapeFrame, kFace },     // combo box button
    { 112, 16, ShapeFrame, kFace },    // slider button
};

bool OnOutline(int x, int y)
{
    return x == 0 || y == 0 || x == kCellSize - 1 || y == kCellSize - 1;
}

// Squared distance from the cell's centre (7.5, 7.5), in quarter pixels.
int CentreDistance2(int x, int y)
{
    const int dx = 2 * x - 15;
    const int dy = 2 * y - 15;
    return dx * dx + dy * dy;
}

bool OnCheckMark(int x, int y)
{
    // Two strokes two pixels thick: down from (3, 7) to (6, 10), then up to (12, 4).
    if (x >= 3 && x <= 6)
        return y - x == 4 || y - x == 5;
    if (x >= 7 && x <= 12)
        return x + y == 16 || x + y == 17;
    return false;
}

bool OnArrowHead(int x, int y, bool up)
{
    const int row = up ? y - 5 : 10 - y;
    if (row < 0 || row > 5)
        return false;
    return x >= 7 - row && x <= 8 + row;
}

D3DCOLOR CellPixel(const Cell& cell, int x, int y)
{
    switch (cell.shape)
    {
    case ShapeFill:
        return cell.fill;
    case ShapeFrame:
        return OnOutline(x, y) ? kInk : cell.fill;
    case ShapeCheck:
        return OnOutline(x, y) || OnCheckMark(x, y) ? kInk : cell.fill;
    case ShapeArrowUp:
    case ShapeArrowDown:
        return OnOutline(x, y) || OnArrowHead(x, y, cell.shape == ShapeArrowUp) ? kInk : cell.fill;
    case ShapeTrack:
        if (y == 6 || y == 9)
            return kInk;
        return y > 6 && y < 9 ? cell.fill : 0;
    case ShapeRing:
    case ShapeDot:
    {
        const int distance2 = CentreDistance2(x, y);
        if (distance2 > 15 * 15)
            return 0;
        if (distance2 > 12 * 12)
            return kInk;
        return cell.shape == ShapeDot && distance2 <= 6 * 6 ? kInk : cell.fill;
    }
    }
    return 0;
}

void PutU32(unsigned char* out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

void WriteHeader(unsigned char* image)
{
    std::memcpy(image, "DDS ", 4);
    unsigned char* header = image + 4;
    PutU32(header + 0, 124);     // header size
    PutU32(header + 4, 0x81007); // caps, height, width, pixel format, linear size
    PutU32(header + 8, KepGuiBuiltInTexture::kHeight);
    PutU32(header + 12, KepGuiBuiltInTexture::kWidth);
    PutU32(header + 16, KepGuiBuiltInTexture::kWidth * KepGuiBuiltInTexture::kHeight * 4);
    unsigned char* pixelFormat = header + 72;
    PutU32(pixelFormat + 0, 32);   // pixel format size
    PutU32(pixelFormat + 4, 0x41); // RGB with alpha
    PutU32(pixelFormat + 12, 32);  // bits a pixel
    PutU32(pixelFormat + 16, 0x00FF0000);
    PutU32(pixelFormat + 20, 0x0000FF00);
    PutU32(pixelFormat + 24, 0x000000FF);
    PutU32(pixelFormat + 28, 0xFF000000);
    PutU32(header + 104, 0x1000); // a texture
}

std::array<unsigned char, KepGuiBuiltInTexture::kImageSize> DrawImage()
{
    std::array<unsigned char, KepGuiBuiltInTexture::kImageSize> image = {};
    WriteHeader(image.data());
    unsigned char* pixels = image.data() + KepGuiBuiltInTexture::kHeaderSize;
    for (const Cell& cell : kCells)
    {
        for (int y = 0; y < kCellSize; ++y)
        {
            for (int x = 0; x < kCellSize; ++x)
            {
                const int offset = ((cell.y + y) * KepGuiBuiltInTexture::kWidth + cell.x + x) * 4;
                PutU32(pixels + offset, CellPixel(cell, x, y));
            }
        }
    }
    return image;
}

}

const unsigned char* KepGuiBuiltInTexture::GetImage()
{
    // Drawn once and never changed afterwards.
    static const std::array<unsigned char, kImageSize> image = DrawImage();
    return image.data();
}

D3DCOLOR KepGuiBuiltInTexture::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return 0;
    const unsigned char* pixel = GetImage() + kHeaderSize + (y * kWidth + x) * 4;
    return static_cast<D3DCOLOR>(pixel[0]) | (static_cast<D3DCOLOR>(pixel[1]) << 8) |
           (static_cast<D3DCOLOR>(pixel[2]) << 16) | (static_cast<D3DCOLOR>(pixel[3]) << 24);
}
