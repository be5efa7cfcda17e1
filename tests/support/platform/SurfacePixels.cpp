/*
 * Reads what a Direct3D 9 device drew back into ordinary memory and counts the pixels that are not
 * black. CountLitPixels calls ReadBackBuffer, which copies the back buffer to a system-memory
 * surface and has ReadSurface flatten that into one vector. Failure travels up as an empty vector
 * and ends as -1.
 */
#include "tests/support/platform/SurfacePixels.h"

std::vector<D3DCOLOR> ReadSurface(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC description;
    surface->GetDesc(&description);
    std::vector<D3DCOLOR> pixels;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return pixels;
    for (UINT y = 0; y < description.Height; ++y)
    {
        // Rows lie Pitch bytes apart, which can be more than the width needs, so the step is taken
        // in bytes before the cast.
        const D3DCOLOR* row =
            reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        pixels.insert(pixels.end(), row, row + description.Width);
    }
    surface->UnlockRect();
    return pixels;
}

std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device, UINT* width)
{
    std::vector<D3DCOLOR> pixels;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return pixels;
    D3DSURFACE_DESC description;
    backBuffer->GetDesc(&description);
    *width = description.Width;
    // GetRenderTargetData needs a system-memory target of the same size and format as its source.
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)))
    {
        if (SUCCEEDED(device->GetRenderTargetData(backBuffer, copy)))
            pixels = ReadSurface(copy);
        copy->Release();
    }
    // GetBackBuffer added a reference, and one still held would make a later device Reset fail.
    backBuffer->Release();
    return pixels;
}

int CountLitPixels(IDirect3DDevice9* device, const RECT& area)
{
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = ReadBackBuffer(device, &width);
    if (pixels.empty() || width == 0)
        return -1;
    const LONG height = static_cast<LONG>(pixels.size() / width);
    // right and bottom are exclusive, so they may equal the picture's size.
    if (area.left < 0 || area.top < 0 || area.right > static_cast<LONG>(width) || area.bottom > height)
        return -1;
    int lit = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        for (LONG x = area.left; x < area.right; ++x)
            lit += (pixels[y * width + x] & 0x00FFFFFF) != 0 ? 1 : 0;
    }
    return lit;
}
