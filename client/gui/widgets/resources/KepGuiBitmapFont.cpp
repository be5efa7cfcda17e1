/*
 * Loads a bitmap font from an XML file and uses it to measure and draw text with a D3DX sprite.
 * Loading fills a texture list and a map from character to source rectangle; the textures come
 * first because glyphs refer to them by index. DrawTextW finds the text's length, splits it into
 * lines with LayoutLines, then either reports the size or places the lines and hands them to
 * DrawGlyphRun. A glyph's advance is the width of its source rectangle, in measuring and drawing
 * alike.
 */
#include "client/gui/widgets/resources/KepGuiBitmapFont.h"

#include "client/gui/widgets/base/KepGuiXmlReport.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <algorithm>
#include <cwchar>
#include <memory>

namespace
{

const char* const kSourceName = "KepGuiFont";
const int kNameSize = 256;
const int kPathSize = 256;
const int kCharUnits = 256;

void ReportMissing(TiXmlElement* node, const char* attribute)
{
    KepGuiReportMissing(kSourceName, node->Row(), "attribute", attribute);
}

void ReportUnknown(TiXmlElement* node, const char* kind, const char* value)
{
    KepGuiReportUnknown(kSourceName, node->Row(), kind, value);
}

bool IsDefaultSetter(const wchar_t* character)
{
    // Tests only the first seven characters, ignoring case, so a Char that merely starts with
    // "default" is a setter too.
    return _wcsnicmp(character, L"DEFAULT", 7) == 0;
}

}

KepGuiBitmapFont::KepGuiBitmapFont() : KepGuiFontNode(KindBitmap), m_manager(nullptr)
{
}

bool KepGuiBitmapFont::Load(const char* path, KepGuiResManager* manager)
{
    if (path == nullptr || manager == nullptr)
        return false;
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    if (!parser || parser->GetDocument() == nullptr)
        return false;
    TiXmlNode* found = parser->FindChild(parser->GetDocument(), "Font");
    TiXmlElement* fontNode = found != nullptr ? found->ToElement() : nullptr;
    if (fontNode == nullptr)
        return false;
    parser->SetCurrentNode(fontNode);
    char name[kNameSize];
    if (!parser->QueryString("Name", name, sizeof(name)))
    {
        ReportMissing(fontNode, "Name");
        return false;
    }
    SetName(name);
    // Kept after loading, because GetTexture asks the manager for the texture each time a glyph is
    // drawn.
    m_manager = manager;
    // The textures have to be read first: ReadGlyph checks its index against their count. After a
    // failure, the name and whatever was already read stay in the object.
    return ReadTextures(parser.get(), fontNode, manager) && ReadGlyphs(parser.get(), fontNode);
}

bool KepGuiBitmapFont::ReadTextures(IKepXmlParser* parser, TiXmlElement* fontNode, KepGuiResManager* manager)
{
    for (TiXmlElement* node = fontNode->FirstChildElement("Texture"); node != nullptr;
         node = node->NextSiblingElement("Texture"))
    {
        parser->SetCurrentNode(node);
        char texturePath[kPathSize];
        if (!parser->QueryString("Path", texturePath, sizeof(texturePath)))
        {
            ReportMissing(node, "Path");
            return false;
        }
        // A texture that did not load stays in the list: its glyphs draw nothing.
        m_textures.push_back(manager->AddTexture(texturePath, true));
    }
    return true;
}

bool KepGuiBitmapFont::ReadGlyphs(IKepXmlParser* parser, TiXmlElement* fontNode)
{
    // Shared by the whole run of glyphs, so the order of the Glyph nodes matters.
    GlyphDefaults defaults;
    for (TiXmlElement* node = fontNode->FirstChildElement("Glyph"); node != nullptr;
         node = node->NextSiblingElement("Glyph"))
    {
        if (!ReadGlyph(parser, node, &defaults))
            return false;
    }
    return true;
}

// Reads one node, either a setter or a glyph. With defaults of u=0, w=8 and du=8, three glyphs
// without a u of their own get u 0, 8 and 16.
bool KepGuiBitmapFont::ReadGlyph(IKepXmlParser* parser, TiXmlElement* glyphNode, GlyphDefaults* defaults)
{
    parser->SetCurrentNode(glyphNode);
    wchar_t character[kCharUnits];
    if (!parser->QueryWString("Char", character, sizeof(character)))
    {
        ReportMissing(glyphNode, "Char");
        return false;
    }
    if (IsDefaultSetter(character))
    {
        parser->QueryInt("Texture", &defaults->texture);
        parser->QueryInt("u", &defaults->u);
        parser->QueryInt("v", &defaults->v);
        parser->QueryInt("w", &defaults->w);
        parser->QueryInt("h", &defaults->h);
        parser->QueryInt("du", &defaults->du);
        parser->QueryInt("dv", &defaults->dv);
        return true;
    }
    // Overrides go into a copy, so a glyph with its own u leaves the running position alone.
    GlyphDefaults glyph = *defaults;
    parser->GetInt("Texture", defaults->texture, &glyph.texture);
    parser->GetInt("u", defaults->u, &glyph.u);
    parser->GetInt("v", defaults->v, &glyph.v);
    parser->GetInt("w", defaults->w, &glyph.w);
    parser->GetInt("h", defaults->h, &glyph.h);
    if (glyph.texture < 0 || glyph.texture >= GetTextureCount())
    {
        char index[16];
        KepFormat(index, sizeof(index), "%d", glyph.texture);
        ReportUnknown(glyphNode, "Texture", index);
        return false;
    }
    if (glyph.w < 0 || glyph.h < 0)
    {
        ReportUnknown(glyphNode, "size", "w h");
        return false;
    }
    // Only the first character counts; an empty Char names no character.
    if (character[0] != L'\0')
    {
        // Stored as edges, not as a size: u=16 and w=8 give left 16 and right 24. Widths are later
        // taken as right minus left.
        const RECT source = { glyph.u, glyph.v, glyph.u + glyph.w, glyph.v + glyph.h };
        m_glyphs[character[0]] = KepGuiGlyph{ glyph.texture, source };
        // The tallest glyph sets the line height for the whole font.
        m_height = std::max(m_height, glyph.h);
    }
    // Also runs for an empty Char, which therefore skips one cell of the texture.
    defaults->u += defaults->du;
    defaults->v += defaults->dv;
    return true;
}

// The pointer leads into the map entry, so it is good only as long as that entry stays in place.
const KepGuiGlyph* KepGuiBitmapFont::FindGlyph(wchar_t character) const
{
    auto found = m_glyphs.find(character);
    return found != m_glyphs.end() ? &found->second : nullptr;
}

IDirect3DTexture9* KepGuiBitmapFont::GetTexture(int index) const
{
    if (m_manager == nullptr || index < 0 || index >= GetTextureCount())
        return nullptr;
    return m_manager->GetD3DTexture(m_textures[static_cast<size_t>(index)]);
}

// A count of zero or more is trusted as it is; a negative one means the text ends at a zero
// character. The search stops after kMaxTextLength characters and gives -1, for which DrawTextW
// does nothing.
int KepGuiBitmapFont::TextLength(const wchar_t* text, int count)
{
    if (count >= 0)
        return count;
    for (int length = 0; length < kMaxTextLength; ++length)
    {
        if (text[length] == L'\0')
            return length;
    }
    return -1;
}

// Fills lines with start, count and width, and returns how many were used. A negative width turns
// off wrapping. Text that does not fit in maxLines is left out.
int KepGuiBitmapFont::LayoutLines(const wchar_t* text, int count, int width, bool wordBreak, Line* lines,
                                  int maxLines) const
{
    int lineCount = 0;
    int lineStart = 0;
    int lineWidth = 0;
    int space = -1;       // the line's last space
    int widthAtSpace = 0; // the line's width before that space
    int index = 0;
    while (index < count && lineCount < maxLines)
    {
        const wchar_t character = text[index];
        const KepGuiGlyph* glyph = FindGlyph(character);
        // Such a character adds no width but stays within its line's range; DrawGlyphRun passes
        // over it in the same way.
        if (glyph == nullptr)
        {
            ++index;
            continue;
        }
        if (character == L'\n')
        {
            lines[lineCount++] = Line{ lineStart, index - lineStart, lineWidth };
            lineStart = index + 1;
            lineWidth = 0;
            space = -1;
            ++index;
            continue;
        }
        const int glyphWidth = glyph->source.right - glyph->source.left;
        // A line holds at least one glyph, or a glyph wider than the rectangle would end line
        // after empty line.
        if (width >= 0 && lineWidth > 0 && lineWidth + glyphWidth > width)
        {
            // Goes back to the last space. With 8-pixel glyphs and width 32, "ab cd" overflows at
            // d: the line becomes "ab" with width 16, the space is dropped, and layout starts
            // again at c. A space at the line's start does not count, since breaking there would
            // give an empty line.
            if (wordBreak && space > lineStart)
            {
                lines[lineCount++] = Line{ lineStart, space - lineStart, widthAtSpace };
                lineStart = space + 1;
                index = lineStart;
            }
            else
            {
                lines[lineCount++] = Line{ lineStart, index - lineStart, lineWidth };
                lineStart = index;
            }
            // The index is not advanced, so the same glyph is tried again. With lineWidth at 0 it
            // is now accepted whatever its width, which keeps the loop moving.
            lineWidth = 0;
            space = -1;
            continue;
        }
        if (character == L' ')
        {
            space = index;
            widthAtSpace = lineWidth;
        }
        lineWidth += glyphWidth;
        ++index;
    }
    // Adds the text after the last break. Text that ends in a line feed has lineStart equal to
    // count and gets no extra empty line.
    if (lineCount < maxLines && lineStart < count)
        lines[lineCount++] = Line{ lineStart, count - lineStart, lineWidth };
    return lineCount;
}

// Returns the text height when DT_CALCRECT is set, and 0 after drawing.
int KepGuiBitmapFont::DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                                D3DCOLOR colour)
{
    if (text == nullptr)
        return 0;
    const int length = TextLength(text, count);
    if (length < 0)
        return 0;
    RECT area = rect != nullptr ? *rect : RECT{ 0, 0, 0, 0 };
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    const bool measuring = (format & DT_CALCRECT) != 0;
    // Measured into an empty rectangle, text breaks only at its line feeds.
    const int width = measuring && areaWidth <= 0 ? -1 : areaWidth;
    Line lines[kMaxLines];
    const int lineCount = LayoutLines(text, length, width, (format & DT_WORDBREAK) != 0, lines, kMaxLines);
    const int lineStep = m_height + m_lineGap;
    // The gap counts only between lines: three lines of height 12 with a gap of 2 give 14 * 3 - 2
    // = 40.
    const int totalHeight = lineCount > 0 ? lineStep * lineCount - m_lineGap : 0;
    if (measuring)
    {
        int widest = 0;
        for (int line = 0; line < lineCount; ++line)
            widest = std::max(widest, lines[line].width);
        if (rect != nullptr)
        {
            // Only right and bottom change, so the caller's left and top stay as the origin.
            rect->right = rect->left + widest;
            rect->bottom = rect->top + totalHeight;
        }
        return totalHeight;
    }
    int y = area.top;
    // DT_VCENTER takes precedence over DT_BOTTOM. An area 100 high with 40 of text starts 30 below
    // the top; text taller than the area starts above it.
    if (format & DT_VCENTER)
        y = area.top + (areaHeight - totalHeight) / 2;
    else if (format & DT_BOTTOM)
        y = area.top + areaHeight - totalHeight;
    // Nothing is clipped here: lines outside the rectangle are drawn as well.
    for (int line = 0; line < lineCount; ++line, y += lineStep)
    {
        int x = area.left;
        if (format & DT_CENTER)
            x = area.left + (areaWidth - lines[line].width) / 2;
        else if (format & DT_RIGHT)
            x = area.left + areaWidth - lines[line].width;
        DrawGlyphRun(sprite, text + lines[line].first, lines[line].count, x, y, colour);
    }
    return 0;
}

void KepGuiBitmapFont::DrawGlyphRun(ID3DXSprite* sprite, const wchar_t* text, int count, int x, int y, D3DCOLOR colour)
{
    if (sprite == nullptr || text == nullptr)
        return;
    for (int index = 0; index < count; ++index)
    {
        const KepGuiGlyph* glyph = FindGlyph(text[index]);
        if (glyph == nullptr)
            continue;
        IDirect3DTexture9* texture = GetTexture(glyph->texture);
        if (texture != nullptr)
        {
            const D3DXVECTOR3 position(static_cast<float>(x), static_cast<float>(y), 0.0f);
            sprite->Draw(texture, &glyph->source, nullptr, &position, colour);
        }
        // Advances even when the texture is missing, so the remaining glyphs keep the positions
        // that LayoutLines measured.
        x += glyph->source.right - glyph->source.left;
    }
}
