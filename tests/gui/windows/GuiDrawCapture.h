/*
 * Records what the 2D classes draw, on top of the scripted GUI system that GuiWindowDriver hands
 * down. Default actions on the mocked engine remember the texture of stage 0, copy each quad
 * together with that texture, and hand out fonts that log their texts. Tests read the results from
 * the public lists, which grow until a test clears them.
 */
#pragma once

#include "client/gui/windows/CSprite2D.h"
#include "engine/include/IKepFont.h"
#include "tests/gui/windows/GuiWindowFixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// One quad the 2D classes drew: its four vertices in strip order and the texture set before it.
struct CapturedQuad
{
    // Copied out of the caller's buffer, so the values stay readable after the draw call has
    // returned.
    GuiVertex vertices[4];
    IDirect3DBaseTexture9* texture;
};

// A font whose characters are 8 pixels wide and whose lines are 16 high; drawn texts are logged.
class RecordingKepFont : public IKepFont
{
public:
    struct Draw
    {
        std::wstring text;
        RECT rect;
        DWORD format;
        D3DCOLOR colour;
    };

    // Counts the call without deleting anything, because the capture that made the font owns it.
    void Release() override { ++releases; }
    int DrawTextA(ID3DXSprite*, const char*, int, RECT*, DWORD, D3DCOLOR) override { return 0; }
    int DrawTextW(ID3DXSprite*, const wchar_t* text, int count, RECT* rect, DWORD format, D3DCOLOR colour) override
    {
        // A negative count means the text is null-terminated, as with the Win32 DrawText;
        // otherwise just that many characters are taken.
        const std::wstring drawn = count < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(count));
        // A measuring call only sets the rectangle's right and bottom edges and is not logged, so
        // draws holds nothing but texts really drawn.
        if ((format & DT_CALCRECT) != 0)
        {
            // Characters above U+00FF are drawn wide, so a test can make one overflow a line.
            int width = 0;
            for (wchar_t ch : drawn)
                width += ch == L'W' ? 120 : 8;
            // For "aW" the width is 8 + 120 = 128; the height stays one line however wide the text
            // gets.
            rect->right = rect->left + width;
            rect->bottom = rect->top + 16;
            return 16;
        }
        draws.push_back({ drawn, *rect, format, colour });
        return 16;
    }

    std::vector<Draw> draws;
    int releases = 0;
};

// The seam with the engine's quads and fonts recorded.
class GuiDrawCapture : public GuiWindowDriver
{
public:
    GuiDrawCapture()
    {
        using testing::_;
        // These are defaults, not expectations: a test may still add its own EXPECT_CALL, which
        // falls back to them when it names no action.
        ON_CALL(engine.engine, SetTexture(_, _))
            .WillByDefault(testing::Invoke(
                [this](DWORD stage, IDirect3DBaseTexture9* texture)
                {
                    // Textures of other stages are ignored, so setting stage 1 does not change
                    // what the next quad reports.
                    if (stage == 0)
                        m_texture = texture;
                    return static_cast<HRESULT>(D3D_OK);
                }));
        ON_CALL(engine.engine, DrawPrimitiveUP(_, _, _, _))
            .WillByDefault(testing::Invoke(
                [this](D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride)
                {
                    // Two triangles in a strip share four vertices, which is the number copied
                    // below. A failed check here does not stop the copy.
                    EXPECT_EQ(D3DPT_TRIANGLESTRIP, type);
                    EXPECT_EQ(2u, count);
                    EXPECT_EQ(28u, stride);
                    CapturedQuad quad;
                    std::memcpy(quad.vertices, data, sizeof(quad.vertices));
                    quad.texture = m_texture;
                    quads.push_back(quad);
                    return static_cast<HRESULT>(D3D_OK);
                }));
        ON_CALL(engine.engine, CreateKepFont(_, _, _, _, _, _, _, _, _, _, _))
            .WillByDefault(testing::Invoke(
                [this](int, int, int, int, bool, int, int, int, int, const wchar_t*, IKepFont** font)
                {
                    // Read at each call, so a test can switch failure on or off between two font
                    // creations.
                    if (failFonts)
                    {
                        *font = nullptr;
                        return static_cast<HRESULT>(E_FAIL);
                    }
                    // The list keeps ownership and the caller gets a plain pointer, so a test can
                    // still read the draws and the release count after the font was released.
                    fonts.emplace_back(new RecordingKepFont());
                    *font = fonts.back().get();
                    return static_cast<HRESULT>(S_OK);
                }));
    }

    std::vector<CapturedQuad> quads;
    std::vector<std::unique_ptr<RecordingKepFont>> fonts;
    bool failFonts = false;

private:
    // Stays set until the next SetTexture on stage 0, so consecutive draws without one report the
    // same texture.
    IDirect3DBaseTexture9* m_texture = nullptr;
};
