#pragma once

#include "engine/include/KepPlatform.h"

#include <string>
#include <vector>

// One ordered record of what reached the screen: the recording sprite's and fonts' calls and the
// scripted device's draws and viewports, so a test can check what was drawn in which order.
struct DrawLogEntry
{
    // "sprite.Draw", "sprite.Begin", "font.DrawTextW", "font.OnLostDevice", "device.DrawPrimitiveUP",
    // "device.SetViewport", ...
    std::string what;
    const void* object = nullptr; // the sprite, font or device that was called

    // sprite.Draw
    IDirect3DTexture9* texture = nullptr;
    bool hasSource = false;
    RECT source = {};
    D3DXVECTOR3 position = { 0.0f, 0.0f, 0.0f };
    D3DCOLOR colour = 0;
    // sprite.Begin
    DWORD flags = 0;
    // sprite.SetTransform
    D3DXMATRIX transform;

    // font.DrawTextW (drawn, not measured)
    std::wstring text;
    RECT rect = {};
    DWORD format = 0;
    ID3DXSprite* sprite = nullptr;

    // device draws and viewports
    D3DPRIMITIVETYPE primitiveType = D3DPT_POINTLIST;
    UINT primitiveCount = 0;
    IDirect3DBaseTexture9* deviceTexture = nullptr;
    D3DVIEWPORT9 viewport = {};
};

class DrawLog
{
public:
    void Add(const DrawLogEntry& entry) { m_entries.push_back(entry); }
    void Clear() { m_entries.clear(); }

    const std::vector<DrawLogEntry>& Entries() const { return m_entries; }
    std::vector<DrawLogEntry> Of(const std::string& what) const;
    // The what of every entry in order, the object's label before it when one was given.
    std::vector<std::string> Sequence() const;
    // Names an object in Sequence ("bold.font.DrawTextW").
    void Label(const void* object, const std::string& label);

private:
    std::vector<DrawLogEntry> m_entries;
    std::vector<std::pair<const void*, std::string>> m_labels;
};
