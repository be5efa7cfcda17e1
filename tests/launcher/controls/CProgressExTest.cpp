/*
 * Tests the progress bar's position bounds and its tiled drawing by painting into an off-screen
 * bitmap and reading the pixels back. The bitmap starts in a marker colour, so a pixel the bar
 * left alone can be told from one it painted. Each drawing case builds a fresh bar, tile and
 * bitmap, then sorts the pixels into tile, background and untouched ring.
 */
#include "launcher/controls/CProgressEx.h"

#include <gtest/gtest.h>

namespace
{

// Pixels are compared with this colour exactly, so it must differ from the marker and from the
// system window colour, and the display must keep 24-bit colours unrounded.
const COLORREF kTileColor = RGB(240, 160, 32);
const COLORREF kMarker = RGB(1, 2, 3);
const int kWidth = 40;
const int kHeight = 9;

// An off-screen device context of kWidth x kHeight filled with the marker colour, so unpainted
// pixels show.
class OffScreen
{
public:
    OffScreen()
    {
        m_screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(m_screen);
        // Made from the screen's context because a fresh memory context holds a monochrome bitmap,
        // and a bitmap compatible with that would be monochrome too.
        m_bitmap = CreateCompatibleBitmap(m_screen, kWidth, kHeight);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all = { 0, 0, kWidth, kHeight };
        HBRUSH brush = CreateSolidBrush(kMarker);
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    ~OffScreen()
    {
        // GDI does not delete a bitmap that is still selected, so the old one goes back first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
        ReleaseDC(nullptr, m_screen);
    }
    HDC Dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_screen;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

HBITMAP SolidTile(int width, int height, COLORREF color)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = { 0, 0, width, height };
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // A bitmap can be selected into one device context at a time, so the tile is released here
    // before anybody else selects it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Counts pixels of the inner area (inside the 1-pixel ring) by colour.
void CountInner(const OffScreen& screen, int* tiles, int* background)
{
    *tiles = 0;
    *background = 0;
    COLORREF backgroundColor = GetSysColor(COLOR_WINDOW);
    for (int y = 1; y < kHeight - 1; ++y)
    {
        for (int x = 1; x < kWidth - 1; ++x)
        {
            COLORREF pixel = screen.At(x, y);
            *tiles += pixel == kTileColor;
            *background += pixel == backgroundColor;
        }
    }
}

bool RingUnpainted(const OffScreen& screen)
{
    for (int x = 0; x < kWidth; ++x)
    {
        if (screen.At(x, 0) != kMarker || screen.At(x, kHeight - 1) != kMarker)
            return false;
    }
    for (int y = 0; y < kHeight; ++y)
    {
        if (screen.At(0, y) != kMarker || screen.At(kWidth - 1, y) != kMarker)
            return false;
    }
    return true;
}

}

TEST(CProgressEx, SetPosIgnoresValuesOutsideTheBounds)
{
    CProgressEx bar;
    // One bar takes all the steps in turn: 40 survives both 101 and -1, while 100 and 0 are taken,
    // so the bounds themselves are valid.
    const int steps[][2] = { { 40, 40 }, { 101, 40 }, { -1, 40 }, { 100, 100 }, { 0, 0 } };
    for (const auto& step : steps)
    {
        bar.SetPos(step[0]);
        EXPECT_EQ(step[1], bar.GetPos()) << "after SetPos(" << step[0] << ")";
    }
}

TEST(CProgressEx, TiledModeFillsTheInnerAreaByPositionAndLeavesTheRing)
{
    struct Case
    {
        int position;
        int tiles;
        int background;
    };
    // 38 columns by 7 rows give 266 pixels. At 50 each side counts 18 * 7 = 126, so 14 pixels, two
    // columns, must be neither tile nor background.
    const int inner = (kWidth - 2) * (kHeight - 2);
    // At 50 the filled part ends at x = 20: its inner part is x 1..18, the empty part's x 21..38.
    const Case cases[] = { { 0, 0, inner }, { 100, inner, 0 }, { 50, 18 * (kHeight - 2), 18 * (kHeight - 2) } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        CProgressEx bar;
        bar.SetDrawMode(3);
        // A tile narrower and lower than the bar: the tiling repeats it both ways.
        bar.SetTileBitmap(SolidTile(7, 4, kTileColor));
        bar.SetPos(c.position);
        OffScreen screen;
        RECT rect = { 0, 0, kWidth, kHeight };
        bar.Paint(screen.Dc(), rect);
        int tiles = 0;
        int background = 0;
        CountInner(screen, &tiles, &background);
        EXPECT_EQ(c.tiles, tiles);
        EXPECT_EQ(c.background, background);
        EXPECT_TRUE(RingUnpainted(screen));
    }
}
