/*
 * Stands in for D3DX sprites and fonts by writing their calls into a shared draw log instead of
 * drawing. RecordingD3DX makes the objects, keeps them in its lists and passes each one the log
 * and device it was given. A sprite tracks whether a batch is open and answers Draw, Flush and End
 * accordingly. A font lays text out with fixed metrics through Lines, which serves both measuring
 * and drawing, so the two agree on the height.
 */
#include "tests/support/platform/RecordingD3DX.h"

#include <algorithm>

// For calls without arguments worth keeping; the others fill in their own entry.
void RecordingSprite::Log(const char* what)
{
    DrawLogEntry entry;
    entry.what = what;
    entry.object = this;
    m_log->Add(entry);
}

HRESULT STDMETHODCALLTYPE RecordingSprite::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    // As COM getters do, this hands the caller a reference of its own, which it must release.
    if (m_device != nullptr)
        m_device->AddRef();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::GetTransform(D3DXMATRIX* transform)
{
    *transform = m_transform;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::SetTransform(const D3DXMATRIX* transform)
{
    m_transform = *transform;
    DrawLogEntry entry;
    entry.what = "sprite.SetTransform";
    entry.object = this;
    entry.transform = *transform;
    m_log->Add(entry);
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::Begin(DWORD flags)
{
    // As D3DX does: a batch inside a batch is refused.
    if (m_inBatch)
        return D3DERR_INVALIDCALL;
    // Set only after the check, so a refused Begin leaves no entry and the open batch goes on.
    m_inBatch = true;
    DrawLogEntry entry;
    entry.what = "sprite.Begin";
    entry.object = this;
    entry.flags = flags;
    m_log->Add(entry);
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::Draw(IDirect3DTexture9* texture, const RECT* rect, const D3DXVECTOR3*,
                                                const D3DXVECTOR3* position, D3DCOLOR colour)
{
    // The entry is written before the batch state is looked at, so a draw outside Begin and End is
    // in the log even though it answers D3DERR_INVALIDCALL. The centre is not recorded.
    DrawLogEntry entry;
    entry.what = "sprite.Draw";
    entry.object = this;
    entry.texture = texture;
    // Tells a null rectangle, which means the whole texture, from one that is all zeros.
    entry.hasSource = rect != nullptr;
    if (rect != nullptr)
        entry.source = *rect;
    if (position != nullptr)
        entry.position = *position;
    entry.colour = colour;
    m_log->Add(entry);
    return m_inBatch ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::Flush()
{
    Log("sprite.Flush");
    return m_inBatch ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::End()
{
    // An End without a Begin is refused and, unlike Flush, leaves no entry.
    if (!m_inBatch)
        return D3DERR_INVALIDCALL;
    m_inBatch = false;
    Log("sprite.End");
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::OnLostDevice()
{
    Log("sprite.OnLostDevice");
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingSprite::OnResetDevice()
{
    Log("sprite.OnResetDevice");
    return D3D_OK;
}

RecordingFont::RecordingFont(DrawLog* log, IDirect3DDevice9* device, const D3DXFONT_DESCW& description, int advance,
                             int lineHeight)
    : m_log(log), m_device(device), m_description(description), m_advance(advance), m_lineHeight(lineHeight)
{
}

void RecordingFont::Log(const char* what)
{
    DrawLogEntry entry;
    entry.what = what;
    entry.object = this;
    m_log->Add(entry);
}

HRESULT STDMETHODCALLTYPE RecordingFont::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    if (m_device != nullptr)
        m_device->AddRef();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingFont::GetDescW(D3DXFONT_DESCW* description)
{
    *description = m_description;
    return D3D_OK;
}

std::vector<std::wstring> RecordingFont::Lines(const std::wstring& text, DWORD format, int width) const
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    // The comparison includes the end of the text, so empty text gives one empty line and "a\n"
    // gives "a" and an empty line.
    while (start <= text.size())
    {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring paragraph = text.substr(start, end - start);
        // Word breaks only at spaces, as GDI does: a word wider than the line stays whole.
        while ((format & DT_WORDBREAK) != 0 && static_cast<int>(paragraph.size()) * m_advance > width)
        {
            // A space at index fit still counts, because the line before it is exactly fit
            // characters long. With advance 8 and width 40 fit is 5, and "one two three" becomes
            // "one", "two" and "three".
            const size_t fit = static_cast<size_t>(std::max(width / m_advance, 0));
            size_t space = paragraph.rfind(L' ', fit);
            // No usable space within the width, so the line runs on to the first space after it;
            // without one the paragraph stays whole.
            if (space == std::wstring::npos || space == 0)
                space = paragraph.find(L' ', fit);
            if (space == std::wstring::npos)
                break;
            lines.push_back(paragraph.substr(0, space));
            // The space at the break belongs to neither line, and dropping it shortens the
            // paragraph on each pass, so the loop ends.
            paragraph = paragraph.substr(space + 1);
        }
        lines.push_back(paragraph);
        start = end + 1;
    }
    return lines;
}

INT STDMETHODCALLTYPE RecordingFont::DrawTextW(ID3DXSprite* sprite, const WCHAR* text, INT count, RECT* rect,
                                               DWORD format, D3DCOLOR colour)
{
    if (failText || text == nullptr)
        return 0;
    // A negative count means the text is null-terminated.
    const std::wstring drawn = count < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(count));
    if (drawn.empty())
        return 0;
    // Without a rectangle the width is 0, so DT_WORDBREAK breaks at every space.
    const RECT area = rect != nullptr ? *rect : RECT{ 0, 0, 0, 0 };
    const std::vector<std::wstring> lines = Lines(drawn, format, area.right - area.left);
    const int height = static_cast<int>(lines.size()) * m_lineHeight;
    if (format & DT_CALCRECT)
    {
        ++measureCount;
        size_t widest = 0;
        for (const std::wstring& line : lines)
            widest = std::max(widest, line.size());
        // Only right and bottom change; the top left corner stays the caller's. The height is
        // returned even without a rectangle.
        if (rect != nullptr)
        {
            rect->right = rect->left + static_cast<LONG>(widest) * m_advance;
            rect->bottom = rect->top + height;
        }
        return height;
    }
    DrawLogEntry entry;
    entry.what = "font.DrawTextW";
    entry.object = this;
    entry.text = drawn;
    entry.rect = area;
    entry.format = format;
    entry.colour = colour;
    entry.sprite = sprite;
    m_log->Add(entry);
    return height;
}

HRESULT STDMETHODCALLTYPE RecordingFont::OnLostDevice()
{
    Log("font.OnLostDevice");
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE RecordingFont::OnResetDevice()
{
    Log("font.OnResetDevice");
    return D3D_OK;
}

HRESULT RecordingD3DX::CreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    *sprite = nullptr;
    // The output is already null here, so a failed creation leaves neither a pointer nor a log
    // entry.
    if (FAILED(spriteAnswer))
        return spriteAnswer;
    // The list owns the sprite; the caller gets a plain pointer that stays valid after its last
    // Release, until this RecordingD3DX goes.
    m_sprites.emplace_back(new RecordingSprite(m_log, device));
    *sprite = m_sprites.back().get();
    DrawLogEntry entry;
    entry.what = "sprite.Create";
    entry.object = *sprite;
    m_log->Add(entry);
    return D3D_OK;
}

HRESULT RecordingD3DX::CreateFontW(IDirect3DDevice9* device, int height, UINT width, UINT weight, UINT mipLevels,
                                   BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                                   DWORD pitchAndFamily, const wchar_t* faceName, ID3DXFont** font)
{
    *font = nullptr;
    if (FAILED(fontAnswer))
        return fontAnswer;
    D3DXFONT_DESCW description = {};
    description.Height = height;
    description.Width = width;
    description.Weight = weight;
    description.MipLevels = mipLevels;
    description.Italic = italic;
    description.CharSet = static_cast<BYTE>(charSet);
    description.OutputPrecision = static_cast<BYTE>(outputPrecision);
    description.Quality = static_cast<BYTE>(quality);
    description.PitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Cuts the name to LF_FACESIZE - 1 characters plus the terminator, and FontWithFace compares
    // with the cut name.
    lstrcpynW(description.FaceName, faceName != nullptr ? faceName : L"", LF_FACESIZE);
    m_fonts.emplace_back(new RecordingFont(m_log, device, description, advance, lineHeight));
    *font = m_fonts.back().get();
    DrawLogEntry entry;
    entry.what = "font.Create";
    entry.object = *font;
    m_log->Add(entry);
    return D3D_OK;
}

RecordingFont* RecordingD3DX::FontWithFace(const std::wstring& face) const
{
    // Searches from the newest font back. Released fonts stay in the list, so they can be found
    // too.
    for (auto font = m_fonts.rbegin(); font != m_fonts.rend(); ++font)
    {
        if (face == (*font)->Description().FaceName)
            return font->get();
    }
    return nullptr;
}
