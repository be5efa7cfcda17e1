/*
 * Loads one image of each supported kind through a real Direct3D device and D3DX, and compares the
 * first pixel with the colour that was written. The engine comes first because its device is
 * needed to save the PNG and JPG files, and SetResourcePaths comes after the files so that its
 * scan finds them. An image list, a PNG decoded from memory and a render target follow on the same
 * engine.
 */
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/textures/KepTextureHandle.h"
#include "engine/scene/textures/TextureData.h"
#include "tests/support/engine/RealEngine.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TextureFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const UINT Size = 16;

// A 16x16 image of one colour written by D3DX in the given file kind.
bool SaveImage(IDirect3DDevice9* device, const char* path, D3DXIMAGE_FILEFORMAT kind, D3DCOLOR colour)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTexture(device, Size, Size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return false;
    D3DLOCKED_RECT locked;
    bool saved = false;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        // Rows are reached through Pitch, which may be larger than the 16 * 4 = 64 bytes that a
        // row of pixels takes up.
        for (UINT y = 0; y < Size; ++y)
        {
            DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < Size; ++x)
                row[x] = colour;
        }
        texture->UnlockRect(0);
        // Saved after the unlock, since D3DX has to read the texture itself. A failed lock skips
        // this and leaves saved false, and the texture is released either way.
        saved = SUCCEEDED(D3DXSaveTextureToFileA(path, kind, texture, nullptr));
    }
    texture->Release();
    return saved;
}

// The first pixel of level 0 as A8R8G8B8; 0 when it cannot be read.
D3DCOLOR FirstPixel(IDirect3DBaseTexture9* base)
{
    if (base == nullptr || base->GetType() != D3DRTYPE_TEXTURE)
        return 0;
    IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(base);
    D3DSURFACE_DESC description;
    texture->GetLevelDesc(0, &description);
    // Both accepted formats use 32 bits per pixel, so the first DWORD is the whole pixel. Any
    // other format gives 0.
    if (description.Format != D3DFMT_A8R8G8B8 && description.Format != D3DFMT_X8R8G8B8)
        return 0;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return 0;
    D3DCOLOR pixel = *static_cast<const DWORD*>(locked.pBits);
    // The top byte of X8R8G8B8 carries no meaning, so it is set to FF to compare equal to an
    // opaque colour.
    if (description.Format == D3DFMT_X8R8G8B8)
        pixel |= 0xFF000000;
    texture->UnlockRect(0);
    return pixel;
}

// Compares the four channels one by one and allows a difference of 8 in each, as JPG is lossy: FF
// against F7 passes, FF against F6 does not.
bool CloseTo(D3DCOLOR expected, D3DCOLOR actual)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int difference =
            static_cast<int>((expected >> shift) & 0xFF) - static_cast<int>((actual >> shift) & 0xFF);
        if (difference > 8 || difference < -8)
            return false;
    }
    return true;
}
}

TEST(KepTextureSmoke, LoadsEveryImageKindThroughARealDevice)
{
    TempDirectory root;
    ScopedCurrentDirectory current(root.Path());
    ASSERT_TRUE(root.MakeFolder("Res/Tex"));

    RealEngine real(320, 240, L"Korvel texture smoke");
    IKepEngine* engine = real.Get();
    ASSERT_NE(nullptr, engine);
    ASSERT_TRUE(real.IsCreated());
    IDirect3DDevice9* device = engine->GetDevice();

    ASSERT_TRUE(root.WriteFile("Res/Tex/plain.dds", TextureFixtures::MakeDds(Size, Size, 0xFF00FF00)));
    ASSERT_TRUE(root.WriteFile("Res/Tex/hidden.tex",
                               TextureFixtures::InvertHeader(TextureFixtures::MakeDds(Size, Size, 0xFF0000FF))));
    // Wine's D3DX reads TGA but cannot write it: our own writer makes that one.
    ASSERT_TRUE(root.WriteFile("Res/Tex/keyed.tga", TextureFixtures::MakeTga(Size, Size, 0xFFFF00FF)));
    ASSERT_TRUE(SaveImage(device, "Res/Tex/red.png", D3DXIFF_PNG, 0xFFFF0000));
    ASSERT_TRUE(SaveImage(device, "Res/Tex/white.jpg", D3DXIFF_JPG, 0xFFFFFFFF));
    ASSERT_TRUE(root.WriteFile("Res/Tex/pair.ifl", "plain.dds 2\nhidden.tex 3\n"));
    // Has to follow the last file written for the test, as names are resolved against the scanned
    // tree.
    ASSERT_TRUE(engine->SetResourcePaths("Res"));

    // compared is a mask applied to the loaded pixel before the check. For keyed it is 0xFF000000,
    // so just the alpha counts: 0x00FF00FF and 0x00000000 both become 0 and pass.
    struct Case
    {
        const char* name;
        D3DCOLOR pixel;
        D3DCOLOR compared;
    };
    const Case cases[] = {
        { "Res/Tex/plain", 0xFF00FF00, 0xFFFFFFFF },
        { "Res/Tex/hidden", 0xFF0000FF, 0xFFFFFFFF },
        // Opaque magenta is the colour key: it loads fully transparent (what colour remains
        // differs between D3DX builds).
        { "Res/Tex/keyed", 0x00000000, 0xFF000000 },
        { "Res/Tex/red", 0xFFFF0000, 0xFFFFFFFF },
        { "Res/Tex/white", 0xFFFFFFFF, 0xFFFFFFFF },
    };
    for (const Case& test : cases)
    {
        IKepTextureHandle* texture = nullptr;
        // Asks for one level in A8R8G8B8, a format that FirstPixel can read.
        ASSERT_EQ(0, engine->CreateKepTextureFromFile(test.name, 1, 1, D3DFMT_A8R8G8B8, &texture)) << test.name;
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(static_cast<int>(Size), texture->GetWidth()) << test.name;
        EXPECT_EQ(static_cast<int>(Size), texture->GetHeight()) << test.name;
        const D3DCOLOR pixel = FirstPixel(texture->GetTexture());
        EXPECT_TRUE(CloseTo(test.pixel, pixel & test.compared)) << test.name << std::hex << " 0x" << pixel;
        texture->Release();
    }

    // Takes a reference on the list's entry, given back by ReleaseEntry below once the frames have
    // been read.
    KepResourceEntry* list = KepResourceManager::GetInstance()->AcquireResource("Res/Tex/pair.ifl", false);
    ASSERT_NE(nullptr, list);
    TextureData* frames = static_cast<TextureData*>(list->m_resource);
    ASSERT_EQ(2u, frames->m_frames.size());
    // Frame 1 is hidden.tex, whose blue shows that the frame order is kept and that a frame may be
    // a .tex.
    EXPECT_TRUE(CloseTo(0xFF0000FF, FirstPixel(frames->m_frames[1]->GetTexture())));
    KepResourceManager::GetInstance()->ReleaseEntry(list);

    // The bytes of the red PNG saved above, so the in-memory path must give the same colour as the
    // file did.
    const std::string png = TempDirectory::ReadFile(root.Join("Res/Tex/red.png"));
    IKepTextureHandle* inMemory = nullptr;
    ASSERT_EQ(D3D_OK,
              engine->CreateKepTextureFromFileInMemory(png.data(), static_cast<unsigned>(png.size()), &inMemory));
    EXPECT_TRUE(CloseTo(0xFFFF0000, FirstPixel(inMemory->GetTexture())));
    inMemory->Release();

    IKepTextureHandle* target = nullptr;
    ASSERT_EQ(D3D_OK, engine->CreateKepTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, 0, &target));
    // A result of 0 means that the render target's surface was obtained, so GetSurface must not be
    // null.
    EXPECT_EQ(0, static_cast<KepTextureHandle*>(target)->AcquireSurface());
    EXPECT_NE(nullptr, static_cast<KepTextureHandle*>(target)->GetSurface());
    target->Release();

    // Called after the handles and the list entry have been given back, so the engine goes down
    // with none of them in use.
    real.Release();
}
