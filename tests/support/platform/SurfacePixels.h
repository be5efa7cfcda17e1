#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

// Screenshot checks on a real device: surfaces of four bytes a pixel read back whole, row
// after row. Under Wine's software renderer the front buffer reads black, so checks of what was
// drawn read the back buffer before Present.

// Empty when the surface cannot be locked.
std::vector<D3DCOLOR> ReadSurface(IDirect3DSurface9* surface);
// The back buffer through a system-memory copy; width is set to its width.
std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device, UINT* width);
// Pixels inside area whose colour is not black; -1 when the back buffer cannot be read.
int CountLitPixels(IDirect3DDevice9* device, const RECT& area);
