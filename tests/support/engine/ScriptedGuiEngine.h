#pragma once

#include "engine/include/IKepTextureHandle.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/platform/ScriptedDirect3D.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A texture the engine double made; the double owns it, Release only marks it released.
class ScriptedTextureHandle : public IKepTextureHandle
{
public:
    ScriptedTextureHandle(const std::string& name, UINT width, UINT height)
        : name(name), m_texture(nullptr, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)
    {
    }

    void Release() override { released = true; }
    IDirect3DBaseTexture9* GetTexture() override { return &m_texture; }
    int GetWidth() override { return static_cast<int>(m_texture.Level(0)->Description().Width); }
    int GetHeight() override { return static_cast<int>(m_texture.Level(0)->Description().Height); }
    IDirect3DTexture9* Texture() { return &m_texture; }

    // The file name, or "<memory>" for an image in memory.
    const std::string name;
    bool released = false;

private:
    ScriptedTexture m_texture;
};

// The engine as GUI code sees it: the scripted device, a screen size, and textures made for the
// file names listed in files (compared exactly, as given); every request is recorded.
class ScriptedGuiEngine
{
public:
    struct TextureRequest
    {
        std::string name; // "<memory>" for CreateKepTextureFromFileInMemory
        int mipLevels;
        int filter;
        D3DFORMAT format;
        std::string image; // the bytes of an image in memory
    };

    ScriptedGuiEngine()
    {
        using testing::_;
        using testing::Invoke;
        using testing::Return;
        ON_CALL(engine, GetDevice())
            .WillByDefault(Invoke([this] { return static_cast<IDirect3DDevice9*>(&direct3d.Device()); }));
        ON_CALL(engine, GetScreenWidth()).WillByDefault(Invoke([this] { return screenWidth; }));
        ON_CALL(engine, GetScreenHeight()).WillByDefault(Invoke([this] { return screenHeight; }));
        ON_CALL(engine, CreateKepTextureFromFile(_, _, _, _, _))
            .WillByDefault(Invoke(
                [this](const char* name, int mipLevels, int filter, D3DFORMAT format, IKepTextureHandle** texture)
                {
                    requests.push_back({ name, mipLevels, filter, format, std::string() });
                    *texture = nullptr;
                    if (files.count(name) == 0)
                        return 1;
                    auto size = textureSizes.find(name);
                    handles.emplace_back(
                        size == textureSizes.end()
                            ? new ScriptedTextureHandle(name, 64, 64)
                            : new ScriptedTextureHandle(name, size->second.first, size->second.second));
                    *texture = handles.back().get();
                    return 0;
                }));
        ON_CALL(engine, CreateKepTextureFromFileInMemory(_, _, _))
            .WillByDefault(Invoke(
                [this](const void* image, unsigned size, IKepTextureHandle** texture)
                {
                    requests.push_back(
                        { "<memory>", 1, 0, D3DFMT_UNKNOWN, std::string(static_cast<const char*>(image), size) });
                    *texture = nullptr;
                    if (FAILED(inMemoryAnswer))
                        return inMemoryAnswer;
                    handles.emplace_back(new ScriptedTextureHandle("<memory>", 128, 32));
                    *texture = handles.back().get();
                    return static_cast<HRESULT>(D3D_OK);
                }));
    }

    // Hands the engine's 2D drawing to the scripted device: the texture of stage 0, draws from
    // user memory and viewports, so they reach the device's draws and its draw log in order.
    void DrawOnDevice()
    {
        using testing::_;
        using testing::Invoke;
        ON_CALL(engine, SetTexture(_, _))
            .WillByDefault(Invoke([this](DWORD stage, IDirect3DBaseTexture9* texture)
                                  { return direct3d.Device().SetTexture(stage, texture); }));
        ON_CALL(engine, DrawPrimitiveUP(_, _, _, _))
            .WillByDefault(Invoke([this](D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride)
                                  { return direct3d.Device().DrawPrimitiveUP(type, count, data, stride); }));
        ON_CALL(engine, SetViewport(_, _, _, _))
            .WillByDefault(Invoke(
                [this](int x, int y, int width, int height)
                {
                    D3DVIEWPORT9 viewport = { static_cast<DWORD>(x),
                                              static_cast<DWORD>(y),
                                              static_cast<DWORD>(width),
                                              static_cast<DWORD>(height),
                                              0.0f,
                                              1.0f };
                    return SUCCEEDED(direct3d.Device().SetViewport(&viewport)) ? 0 : 1;
                }));
    }

    // The last handle made for the name, or null.
    ScriptedTextureHandle* HandleFor(const std::string& name) const
    {
        for (auto handle = handles.rbegin(); handle != handles.rend(); ++handle)
        {
            if ((*handle)->name == name)
                return handle->get();
        }
        return nullptr;
    }

    // Handles made and not released.
    int LiveHandles() const
    {
        int live = 0;
        for (const auto& handle : handles)
            live += handle->released ? 0 : 1;
        return live;
    }

    testing::NiceMock<MockKepEngine> engine;
    ScriptedDirect3D direct3d;
    std::set<std::string> files;
    // Width and height of the textures made for these names; others are 64 x 64.
    std::map<std::string, std::pair<UINT, UINT>> textureSizes;
    int screenWidth = 1024;
    int screenHeight = 768;
    HRESULT inMemoryAnswer = D3D_OK;
    std::vector<TextureRequest> requests;
    std::vector<std::unique_ptr<ScriptedTextureHandle>> handles;
};
