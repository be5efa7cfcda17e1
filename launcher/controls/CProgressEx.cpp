/*
 * Draws a progress bar in one of three modes: 1 leaves painting to the system control, 2 fills two
 * colours with a caption, 3 copies a tiled bitmap. SetPos stores the position and invalidates the
 * window; OnPaint then has Paint split the client area at that position and hand both parts to the
 * painter of the mode. OnEraseBkgnd follows the same mode, so that erasing and painting are either
 * both the system's or both done here.
 */
#include "launcher/controls/CProgressEx.h"

#include <cstdio>

// The text colours are the bar and background colours swapped, so the caption contrasts on both
// sides of the edge.
CProgressEx::CProgressEx()
    : m_tileBitmap(nullptr), m_tileHeight(0), m_tileWidth(0), m_lower(0), m_upper(100), m_position(0), m_drawMode(1),
      m_backgroundColor(GetSysColor(COLOR_WINDOW)), m_barColor(GetSysColor(COLOR_HIGHLIGHT)),
      m_textOverBarColor(GetSysColor(COLOR_WINDOW)), m_textOverBackgroundColor(GetSysColor(COLOR_HIGHLIGHT))
{
}

CProgressEx::~CProgressEx()
{
    if (m_tileBitmap != nullptr)
        DeleteObject(m_tileBitmap);
}

const AfxMessageEntry* CProgressEx::GetMessageMap() const
{
    static const AfxMessageEntry map[] = {
        { WM_PAINT, 0, AFX_HANDLER(&CProgressEx::OnPaint) },
        { WM_ERASEBKGND, 0, AFX_HANDLER(&CProgressEx::OnEraseBkgnd) },
        AFX_MAP_END,
    };
    return map;
}

void CProgressEx::SetTileBitmap(UINT resourceId)
{
    SetTileBitmap(static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP, 0, 0, 0)));
}

// Takes over the bitmap: it is deleted on replacement or by the destructor, so the caller must not
// delete it. Null leaves the bar without a tile.
void CProgressEx::SetTileBitmap(HBITMAP bitmap)
{
    if (m_tileBitmap != nullptr)
        DeleteObject(m_tileBitmap);
    m_tileBitmap = bitmap;
    // Zero sizes make PaintTiles skip the tiling when the bitmap is null or cannot be measured.
    m_tileWidth = 0;
    m_tileHeight = 0;
    BITMAP info;
    if (bitmap != nullptr && GetObjectA(bitmap, sizeof(info), &info) != 0)
    {
        m_tileWidth = info.bmWidth;
        m_tileHeight = info.bmHeight;
    }
}

int CProgressEx::SetPos(int position)
{
    // A position outside the range is ignored: at 40 in a range of 0 to 100, SetPos(150) keeps 40
    // and sends 40 to the system control again.
    if (position >= m_lower && position <= m_upper)
    {
        m_position = position;
        Invalidate(TRUE);
    }
    return CProgressCtrl::SetPos(m_position);
}

LRESULT CProgressEx::OnPaint(WPARAM, LPARAM)
{
    if (m_drawMode == 1)
        return Default();
    PAINTSTRUCT paint;
    // BeginPaint also validates the area; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT rect;
    GetClientRect(&rect);
    Paint(dc, rect);
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CProgressEx::OnEraseBkgnd(WPARAM, LPARAM)
{
    if (m_drawMode == 1)
        return Default();
    // TRUE reports the erase as done, which avoids a flash of background before the paint.
    return TRUE;
}

void CProgressEx::Paint(HDC dc, const RECT& rect)
{
    // An empty range counts as 0, which avoids a division by zero. With a range of 0 to 100,
    // position 25 and a width of 200, the fraction is 0.25 and the edge 50: filled covers 0 to 50,
    // empty 50 to 200.
    double fraction = m_upper == m_lower ? 0.0 : static_cast<double>(m_position - m_lower) / (m_upper - m_lower);
    int edge = static_cast<int>((rect.right - rect.left) * fraction);
    RECT filled = rect;
    filled.right = edge;
    RECT empty = rect;
    empty.left = edge;
    if (m_drawMode == 2)
        PaintTwoColours(dc, filled, empty, rect, fraction);
    else if (m_drawMode == 3)
        PaintTiles(dc, filled, empty, rect);
}

void CProgressEx::PaintTwoColours(HDC dc, const RECT& filled, const RECT& empty, const RECT& whole, double fraction)
{
    HBRUSH bar = CreateSolidBrush(m_barColor);
    HBRUSH background = CreateSolidBrush(m_backgroundColor);
    FillRect(dc, &filled, bar);
    FillRect(dc, &empty, background);
    DeleteObject(bar);
    DeleteObject(background);

    std::string caption = m_caption;
    if (caption.empty())
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d%%", static_cast<int>(fraction * 100.0));
        caption = text;
    }
    // Both passes lay out the caption in the whole rectangle, so its letters fall in the same
    // place; the clip shows each pass only in its own part, and a letter across the edge changes
    // colour there.
    RECT textRect = whole;
    SetBkMode(dc, TRANSPARENT);
    const RECT* parts[2] = { &filled, &empty };
    const COLORREF colors[2] = { m_textOverBarColor, m_textOverBackgroundColor };
    for (int i = 0; i < 2; ++i)
    {
        HRGN clip = CreateRectRgnIndirect(parts[i]);
        SelectClipRgn(dc, clip);
        SetTextColor(dc, colors[i]);
        DrawTextA(dc, caption.c_str(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // SelectClipRgn works with a copy, so the region can be deleted at once; null lifts the
        // clip again.
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
}

void CProgressEx::PaintTiles(HDC dc, RECT filled, RECT empty, const RECT& whole)
{
    int width = whole.right - whole.left;
    int height = whole.bottom - whole.top;
    if (width <= 0 || height <= 0)
        return;

    HDC tiledDc = CreateCompatibleDC(dc);
    HBITMAP tiledBitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldTiled = SelectObject(tiledDc, tiledBitmap);
    if (m_tileBitmap != nullptr && m_tileWidth > 0 && m_tileHeight > 0)
    {
        HDC tileDc = CreateCompatibleDC(dc);
        HGDIOBJ oldTile = SelectObject(tileDc, m_tileBitmap);
        // Rounded up, so that a partial tile covers the rest: a width of 100 with tiles of 30
        // gives (100 + 29) / 30 = 4 columns, the last cut off by the bitmap's edge.
        int columns = (width + m_tileWidth - 1) / m_tileWidth;
        int rows = (height + m_tileHeight - 1) / m_tileHeight;
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
                BitBlt(tiledDc, column * m_tileWidth, row * m_tileHeight, m_tileWidth, m_tileHeight, tileDc, 0, 0,
                       SRCCOPY);
        }
        SelectObject(tileDc, oldTile);
        DeleteDC(tileDc);
    }

    HDC backgroundDc = CreateCompatibleDC(dc);
    HBITMAP backgroundBitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldBackground = SelectObject(backgroundDc, backgroundBitmap);
    RECT all = { 0, 0, width, height };
    HBRUSH brush = CreateSolidBrush(m_backgroundColor);
    FillRect(backgroundDc, &all, brush);
    DeleteObject(brush);

    // Each part is drawn one pixel smaller on every side. At position 0, filled goes from 0..0 to
    // 1..-1 across, and the width test below skips it.
    InflateRect(&filled, -1, -1);
    InflateRect(&empty, -1, -1);
    if (filled.right > filled.left && filled.bottom > filled.top)
        BitBlt(dc, filled.left, filled.top, filled.right - filled.left, filled.bottom - filled.top, tiledDc, 0, 0,
               SRCCOPY);
    if (empty.right > empty.left && empty.bottom > empty.top)
        BitBlt(dc, empty.left, empty.top, empty.right - empty.left, empty.bottom - empty.top, backgroundDc, 0, 0,
               SRCCOPY);

    SelectObject(backgroundDc, oldBackground);
    DeleteObject(backgroundBitmap);
    DeleteDC(backgroundDc);
    SelectObject(tiledDc, oldTiled);
    DeleteObject(tiledBitmap);
    DeleteDC(tiledDc);
}
