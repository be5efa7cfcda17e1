#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <string>
#include <vector>

// A window's client area as the display shows it, read through the screen's GDI device
// context: under Wine with software OpenGL, Direct3D's own front-buffer read gives black.
class ScreenCapture
{
public:
    bool CaptureClientArea(HWND window);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 0x00RRGGBB; black outside the capture.
    uint32_t Pixel(int x, int y) const;
    // Every channel within tolerance of the 0x00RRGGBB colour.
    bool IsNear(int x, int y, uint32_t colour, int tolerance) const;
    // The capture as a 24-bit BMP file; false when there is none or it cannot be written.
    bool SaveBmp(const std::string& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};
