/*
 * Checks how the button picks its picture and how it draws one with transparent pixels. The choice
 * is tested as a table of owner-draw state flags and a hover flag. The drawing is tested off
 * screen: a small picture with a key-coloured column is composited over a plain backdrop, and the
 * result is read back pixel by pixel.
 */
#include "launcher/controls/CBmpButton.h"

#include <gtest/gtest.h>

namespace
{

// Returns a bitmap filled with face, except for column 0, which holds key. The caller owns it and
// must release it with DeleteObject.
HBITMAP Picture(int width, int height, COLORREF face, COLORREF key)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = { 0, 0, width, height };
    HBRUSH brush = CreateSolidBrush(face);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The left column is the colour key.
    for (int y = 0; y < height; ++y)
        SetPixel(dc, 0, y, key);
    // A bitmap can be selected into only one DC at a time, so it is released here before the
    // caller passes it on.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}

TEST(CBmpButton, ChoosesDisabledOverPressedOverHover)
{
    struct Case
    {
        UINT state;
        bool hover;
        CBmpButton::BitmapIndex expected;
    };
    // With disabled, selected and hover all set, disabled wins; focus alone has no influence, so
    // the last row still gives the hover picture.
    const Case cases[] = {
        { 0, false, CBmpButton::kNormal },
        { 0, true, CBmpButton::kHover },
        { ODS_SELECTED, false, CBmpButton::kPressed },
        { ODS_SELECTED, true, CBmpButton::kPressed },
        { ODS_DISABLED, false, CBmpButton::kDisabled },
        { ODS_DISABLED | ODS_SELECTED, true, CBmpButton::kDisabled },
        { ODS_FOCUS, true, CBmpButton::kHover },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CBmpButton::ChooseBitmap(c.state, c.hover)) << c.state << " " << c.hover;
}

TEST(CBmpButton, KeyPixelsShowTheBackdrop)
{
    const COLORREF key = RGB(255, 0, 255);
    const COLORREF face = RGB(60, 110, 200);
    const COLORREF backdropColor = RGB(16, 32, 72);
    const int width = 6;
    const int height = 3;
    HBITMAP picture = Picture(width, height, face, key);

    HDC screen = GetDC(nullptr);
    HDC backdrop = CreateCompatibleDC(screen);
    HBITMAP backdropBitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBackdrop = SelectObject(backdrop, backdropBitmap);
    RECT all = { 0, 0, width, height };
    HBRUSH brush = CreateSolidBrush(backdropColor);
    FillRect(backdrop, &all, brush);
    DeleteObject(brush);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP targetBitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldTarget = SelectObject(target, targetBitmap);

    CBmpButton::Composite(target, picture, backdrop, width, height, key);
    for (int y = 0; y < height; ++y)
    {
        EXPECT_EQ(backdropColor, GetPixel(target, 0, y));
        for (int x = 1; x < width; ++x)
            EXPECT_EQ(face, GetPixel(target, x, y)) << x << "," << y;
    }

    // The old bitmaps go back first, since DeleteObject fails on a bitmap that is still selected
    // into a DC.
    SelectObject(target, oldTarget);
    DeleteObject(targetBitmap);
    DeleteDC(target);
    SelectObject(backdrop, oldBackdrop);
    DeleteObject(backdropBitmap);
    DeleteDC(backdrop);
    ReleaseDC(nullptr, screen);
    DeleteObject(picture);
}
