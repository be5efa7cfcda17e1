#include "tests/support/platform/ScreenCapture.h"

#include <cstdlib>

bool ScreenCapture::CaptureClientArea(HWND window)
{
    RECT area = {};
    POINT origin = {0, 0};
    if (!GetClientRect(window, &area) || !ClientToScreen(window, &origin) || area.right <= 0 || area.bottom <= 0)
        return false;
    int width = area.right;
    int height = area.bottom;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap != nullptr)
    {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
        GdiFlush();
        if (copied)
        {
            const uint32_t* pixels = static_cast<const uint32_t*>(bits);
            m_pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
            m_width = width;
            m_height = height;
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

uint32_t ScreenCapture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + x] & 0x00FFFFFFu;
}

bool ScreenCapture::IsNear(int x, int y, uint32_t colour, int tolerance) const
{
    uint32_t pixel = Pixel(x, y);
    for (int shift = 0; shift < 24; shift += 8)
    {
        int difference = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(difference) > tolerance)
            return false;
    }
    return true;
}
