/*
 * Holds one D3DX font and forwards device loss, device reset and text drawing to it; until Create
 * has succeeded, those calls do nothing. Release takes the object off the engine's list and
 * deletes it, so it must come from new and must not be touched afterwards.
 */
#include "engine/scene/KepFont.h"

#include "engine/scene/KepEngine.h"

KepFont::KepFont() : m_font(nullptr)
{
}

KepFont::~KepFont()
{
    if (m_font != nullptr)
    {
        m_font->OnLostDevice();
        m_font->Release();
        m_font = nullptr;
    }
}

HRESULT KepFont::Create(IDirect3DDevice9* device, int height, int width, int weight, int mipLevels, bool italic,
                        int charSet, int outputPrecision, int quality, int pitchAndFamily, const wchar_t* faceName)
{
    if (device == nullptr)
        return E_FAIL;
    return D3DXCreateFontW(device, height, static_cast<UINT>(width), static_cast<UINT>(weight),
                           static_cast<UINT>(mipLevels), italic ? TRUE : FALSE, static_cast<DWORD>(charSet),
                           static_cast<DWORD>(outputPrecision), static_cast<DWORD>(quality),
                           static_cast<DWORD>(pitchAndFamily), faceName, &m_font);
}

void KepFont::OnLostDevice()
{
    if (m_font != nullptr)
        m_font->OnLostDevice();
}

void KepFont::OnResetDevice()
{
    if (m_font != nullptr)
        m_font->OnResetDevice();
}

void KepFont::Release()
{
    // The list entry goes first, so the engine is not left with a pointer to a deleted font.
    KepEngine* engine = KepEngine::GetInstance();
    if (engine != nullptr)
        engine->RemoveFont(this);
    delete this;
}

// The sprite argument is not used: D3DX gets null and draws through a sprite of its own. The
// result is 0 in every case, not the text height.
int KepFont::DrawTextA(ID3DXSprite*, const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour)
{
    if (m_font != nullptr)
        m_font->DrawTextA(nullptr, text, count, rect, format, colour);
    return 0;
}

int KepFont::DrawTextW(ID3DXSprite*, const wchar_t* text, int count, RECT* rect, DWORD format, D3DCOLOR colour)
{
    if (m_font != nullptr)
        m_font->DrawTextW(nullptr, text, count, rect, format, colour);
    return 0;
}
