#pragma once

#include "client/gui/widgets/resources/KepGuiFontNode.h"

#include <unordered_map>
#include <vector>

class KepGuiResManager;
class TiXmlElement;
class IKepXmlParser;

// One character of a bitmap font: a rectangle of one of the font's textures.
struct KepGuiGlyph
{
    int texture;
    RECT source;
};

// A font whose characters are rectangles cut from textures, read from a bitmap-font file.
class KepGuiBitmapFont : public KepGuiFontNode
{
public:
    // One laid-out line: a run of the text and the width of its glyphs.
    struct Line
    {
        int first;
        int count;
        int width;
    };
    static const int kMaxLines = 200;
    static const int kMaxTextLength = 2048;

    KepGuiBitmapFont();

    // Reads the file; its textures join the manager's cache (a '*' in their path becomes the
    // language code). False, with a report for a missing attribute or a bad texture index.
    bool Load(const char* path, KepGuiResManager* manager);

    KepGuiBitmapFont* AsBitmapFont() override { return this; }
    // Lays the text out in the rectangle and draws it; with DT_CALCRECT draws nothing and sets the
    // rectangle to the laid-out text, answering its height.
    int DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                  D3DCOLOR colour) override;
    // Each character with a glyph is drawn at (x, y), which then moves right by the glyph's width.
    void DrawGlyphRun(ID3DXSprite* sprite, const wchar_t* text, int count, int x, int y, D3DCOLOR colour);
    // Lines of at most width pixels (width < 0: no limit), at most maxLines of them.
    int LayoutLines(const wchar_t* text, int count, int width, bool wordBreak, Line* lines, int maxLines) const;

    // Null for a character without a glyph.
    const KepGuiGlyph* FindGlyph(wchar_t character) const;
    int GetTextureCount() const { return static_cast<int>(m_textures.size()); }
    // The texture's current Direct3D texture; null when it did not load.
    IDirect3DTexture9* GetTexture(int index) const;

private:
    // The running values of the "DEFAULT" glyph setters.
    struct GlyphDefaults
    {
        int texture = 0;
        int u = 0;
        int v = 0;
        int w = 0;
        int h = 0;
        int du = 0;
        int dv = 0;
    };

    bool ReadTextures(IKepXmlParser* parser, TiXmlElement* fontNode, KepGuiResManager* manager);
    bool ReadGlyphs(IKepXmlParser* parser, TiXmlElement* fontNode);
    bool ReadGlyph(IKepXmlParser* parser, TiXmlElement* glyphNode, GlyphDefaults* defaults);
    // The number of characters to lay out; -1 when a counted-to-zero text has no end in reach.
    static int TextLength(const wchar_t* text, int count);

    // Cache indices, not texture pointers: the cache makes new textures when a device is made
    // again, and a pointer taken at load time would outlive the old ones.
    std::vector<int> m_textures;
    KepGuiResManager* m_manager;
    std::unordered_map<wchar_t, KepGuiGlyph> m_glyphs;
};
