/*
 * Copies a window's client area from the screen into memory, where a test can compare single
 * pixels or save the picture as a BMP file. CaptureClientArea fills the pixel array and its size
 * together, and the other methods read them, so a capture must succeed first. Rows are held top
 * first, one 32-bit value per pixel.
 */
#include "tests/support/platform/ScreenCapture.h"

#include <cstdio>
#include <cstdlib>

bool ScreenCapture::CaptureClientArea(HWND window)
{
    RECT area = {};
    POINT origin = { 0, 0 };
    if (!GetClientRect(window, &area) || !ClientToScreen(window, &origin) || area.right <= 0 || area.bottom <= 0)
        return false;
    int width = area.right;
    int height = area.bottom;

    // The copy is taken from the screen itself, so anything covering the window is captured too.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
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
        // GDI may batch its calls; the copy must be finished before the bits are read directly.
        GdiFlush();
        // A failed copy leaves the previous capture and its size in place.
        if (copied)
        {
            const uint32_t* pixels = static_cast<const uint32_t*>(bits);
            m_pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
            m_width = width;
            m_height = height;
        }
        // A bitmap has to be out of the device context before it is deleted, and deleting it frees
        // the bits, which were copied above.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

uint32_t ScreenCapture::Pixel(int x, int y) const
{
    // Outside the capture the answer is 0, the same as a black pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + x] & 0x00FFFFFFu;
}

bool ScreenCapture::IsNear(int x, int y, uint32_t colour, int tolerance) const
{
    uint32_t pixel = Pixel(x, y);
    // Each colour channel is compared by itself: 0x102030 and 0x122030 differ by 2, not by
    // 0x020000.
    for (int shift = 0; shift < 24; shift += 8)
    {
        int difference = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(difference) > tolerance)
            return false;
    }
    return true;
}

bool ScreenCapture::SaveBmp(const std::string& path) const
{
    if (m_width <= 0 || m_height <= 0)
        return false;
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in
    // 16.
    const int rowBytes = (m_width * 3 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(rowBytes) * uint32_t(m_height);
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfSize = fileHeader.bfOffBits + pixelBytes;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = m_width;
    info.biHeight = m_height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    std::vector<uint8_t> pixels(pixelBytes, 0);
    for (int y = 0; y < m_height; ++y)
    {
        // A positive biHeight means the bottom row comes first, so y 0 goes into the last row.
        uint8_t* row = pixels.data() + size_t(m_height - 1 - y) * size_t(rowBytes);
        for (int x = 0; x < m_width; ++x)
        {
            const uint32_t colour = Pixel(x, y);
            row[x * 3 + 0] = uint8_t(colour);
            row[x * 3 + 1] = uint8_t(colour >> 8);
            row[x * 3 + 2] = uint8_t(colour >> 16);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(&fileHeader, sizeof fileHeader, 1, file) == 1 &&
                         std::fwrite(&info, sizeof info, 1, file) == 1 &&
                         std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    std::fclose(file);
    return written;
}
