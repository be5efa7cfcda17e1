// The real devices the game needs, created once each: this proves the test runner's
// display and sound set-up, not the renderer.
#include "engine/include/KepPlatform.h"
#include "tests/support/platform/TestWindow.h"

#include <gtest/gtest.h>
#include <mmsystem.h>

// After mmsystem.h: it declares the wave formats dsound.h uses.
#include <dsound.h>

#include <cstdlib>

// Clearing and presenting one frame shows that the device works, not merely that it was created.
// The ASSERTs guard pointers that later lines dereference.
TEST(WineSmoke, CreatesADirect3D9DeviceForAWindow)
{
    TestWindow window;
    ASSERT_NE(nullptr, window.Handle());

    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, direct3d);

    // Zeroed sizes make Direct3D take the back buffer's width and height from the window's client
    // area, and D3DFMT_UNKNOWN takes the current display format, which is allowed only in windowed
    // mode.
    D3DPRESENT_PARAMETERS present = {};
    present.Windowed = TRUE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.BackBufferFormat = D3DFMT_UNKNOWN;
    present.hDeviceWindow = window.Handle();
    IDirect3DDevice9* device = nullptr;
    HRESULT result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.Handle(),
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present, &device);
    ASSERT_EQ(D3D_OK, result);
    EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 64, 128), 1.0f, 0));
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    device->Release();
    direct3d->Release();
}

TEST(WineSmoke, CreatesDirectSoundWithAPrimaryBuffer)
{
    TestWindow window;
    ASSERT_NE(nullptr, window.Handle());

    IDirectSound8* sound = nullptr;
    ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &sound, nullptr));
    // Priority level is needed before SetFormat may change the primary buffer's format.
    EXPECT_EQ(DS_OK, sound->SetCooperativeLevel(window.Handle(), DSSCL_PRIORITY));

    // A primary buffer must be described with zero bytes and no format, which the zeroing
    // provides; the format is set afterwards.
    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(DS_OK, sound->CreateSoundBuffer(&description, &primary, nullptr));
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    // Two channels of 16 bits take 2 * 16 / 8 = 4 bytes per sample frame, so a second takes 22050
    // * 4 = 88200 bytes. The fields must agree or the format is rejected.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 22050 * 4;
    EXPECT_EQ(DS_OK, primary->SetFormat(&format));
    primary->Release();
    sound->Release();
}

// Seed 1 fixes the sequence, so its first two values identify the generator; a runtime with
// another algorithm would give other numbers.
TEST(WineSmoke, CRuntimeRandomSequenceIsTheWindowsOne)
{
    // Particle emitters and AI rely on msvcrt's generator.
    srand(1);
    EXPECT_EQ(41, rand());
    EXPECT_EQ(18467, rand());
}
