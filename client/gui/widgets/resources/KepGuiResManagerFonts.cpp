/*
 * Loads the GUI's fonts from XML list files into m_fonts and finds them again by name or index.
 * Both loaders walk the "Font" children of a "FontList" node, build a font for each and hand it to
 * AppendFont, after which the manager owns it. The first bad node ends the load with false, while
 * fonts appended before it stay in the list. Indexes follow load order and index 0 is the default
 * font, so the order of nodes and of load calls matters.
 */
#include "client/gui/widgets/resources/KepGuiResManager.h"

#include "client/gui/widgets/base/KepGuiXmlReport.h"
#include "client/gui/widgets/resources/KepGuiBitmapFont.h"
#include "client/gui/widgets/resources/KepGuiTrueTypeFont.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace
{

const char* const kSourceName = "KepGuiResManager";
const int kFontNameSize = 64;
const int kFaceUnits = 64;
const int kPathSize = 256;
// Attribute texts are read into room for this many characters before they are cut.
const int kReadUnits = 256;
const int kWeightNormal = 400;
const int kWeightBold = 700;

void ReportMissing(TiXmlElement* node, const char* attribute)
{
    KepGuiReportMissing(kSourceName, node->Row(), "attribute", attribute);
}

// The attribute cut to units characters (terminator included); false when it is missing.
bool ReadFace(IKepXmlParser* parser, const char* name, wchar_t* out, int units)
{
    wchar_t text[kReadUnits];
    if (!parser->QueryWString(name, text, sizeof(text)))
        return false;
    // wcsncpy writes no terminator when the text fills the room, so the next line sets one: with
    // 64 units at most 63 characters are kept. Nothing is written to out when the attribute is
    // missing, and ReadTrueTypeFont relies on that.
    wcsncpy(out, text, static_cast<size_t>(units) - 1);
    out[units - 1] = L'\0';
    return true;
}

// The "FontList" node of a list file, or null.
TiXmlNode* FindFontList(IKepXmlParser* parser)
{
    if (parser == nullptr || parser->GetDocument() == nullptr)
        return nullptr;
    return parser->FindChild(parser->GetDocument(), "FontList");
}

}

bool KepGuiResManager::LoadFontList(const char* path)
{
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    TiXmlNode* list = FindFontList(parser.get());
    if (list == nullptr)
        return false;
    for (TiXmlElement* node = list->FirstChildElement("Font"); node != nullptr; node = node->NextSiblingElement("Font"))
    {
        if (!ReadTrueTypeFont(parser.get(), node))
            return false;
    }
    return true;
}

bool KepGuiResManager::ReadTrueTypeFont(IKepXmlParser* parser, TiXmlElement* node)
{
    parser->SetCurrentNode(node);
    char name[kFontNameSize];
    bool bold = false;
    wchar_t face[kFaceUnits];
    int height = 0;
    const char* missing = nullptr;
    // The chain stops at the first attribute that fails, so a single one is reported even when
    // several are missing.
    if (!parser->QueryString("Name", name, sizeof(name)))
        missing = "Name";
    else if (!parser->QueryBool("Bold", &bold))
        missing = "Bold";
    else if (!ReadFace(parser, "Face", face, kFaceUnits))
        missing = "Face";
    else if (!parser->QueryInt("Height", &height))
        missing = "Height";
    if (missing != nullptr)
    {
        ReportMissing(node, missing);
        return false;
    }
    // Language variants are optional: with m_language "de" the attributes "Face_de" and
    // "Height_de" are tried, and a missing one is no error. ReadFace then leaves the plain face in
    // place.
    if (!m_language.empty())
    {
        char key[64];
        snprintf(key, sizeof(key), "Face_%s", m_language.c_str());
        ReadFace(parser, key, face, kFaceUnits);
        snprintf(key, sizeof(key), "Height_%s", m_language.c_str());
        parser->QueryInt(key, &height);
    }
    KepGuiTrueTypeFont* font = new (std::nothrow) KepGuiTrueTypeFont();
    if (font == nullptr)
        return false;
    font->Init(name, face, height, bold ? kWeightBold : kWeightNormal, m_device);
    return AppendFont(font);
}

bool KepGuiResManager::LoadBitmapFontList(const char* path)
{
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    TiXmlNode* list = FindFontList(parser.get());
    if (list == nullptr)
        return false;
    for (TiXmlElement* node = list->FirstChildElement("Font"); node != nullptr; node = node->NextSiblingElement("Font"))
    {
        parser->SetCurrentNode(node);
        char fontPath[kPathSize];
        if (!parser->QueryString("Path", fontPath, sizeof(fontPath)))
        {
            ReportMissing(node, "Path");
            return false;
        }
        KepGuiBitmapFont* font = new (std::nothrow) KepGuiBitmapFont();
        if (font == nullptr)
            return false;
        // The font is not in the list yet, so a failed load has to delete it here; after a failed
        // AppendFont it is already gone.
        if (!font->Load(fontPath, this))
        {
            delete font;
            return false;
        }
        if (!AppendFont(font))
            return false;
    }
    return true;
}

// Takes ownership whatever the outcome: a font that cannot be added is deleted, so callers must
// not touch it after false.
bool KepGuiResManager::AppendFont(KepGuiFontNode* font)
{
    if (SUCCEEDED(m_fonts.Add(font)))
        return true;
    delete font;
    return false;
}

// The list holds bare pointers, so the fonts are deleted before the array drops them. Indexes and
// font pointers handed out earlier are invalid afterwards.
void KepGuiResManager::DeleteFonts()
{
    for (int index = 0; index < m_fonts.GetSize(); ++index)
        delete m_fonts[index];
    m_fonts.RemoveAll();
}

// Ignores case, and the first match wins, so a later font of the same name can be reached by index
// alone. The -1 for no match can go straight to GetFont, which answers null for it.
int KepGuiResManager::FindFont(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int index = 0; index < m_fonts.GetSize(); ++index)
    {
        if (_stricmp(m_fonts[index]->GetName(), name) == 0)
            return index;
    }
    return -1;
}

KepGuiFontNode* KepGuiResManager::GetFont(int index) const
{
    if (index < 0 || index >= m_fonts.GetSize())
        return nullptr;
    return m_fonts[index];
}

// Answers 0 when the list is empty or its first font is not a TrueType one.
int KepGuiResManager::GetDefaultFontHeight() const
{
    KepGuiFontNode* font = GetFont(0);
    return font != nullptr && font->AsTrueTypeFont() != nullptr ? font->GetHeight() : 0;
}

// The text belongs to the font, so the pointer holds until that font is deleted or given another
// face; null under the same conditions that make the height 0.
const wchar_t* KepGuiResManager::GetDefaultFontFace() const
{
    KepGuiFontNode* font = GetFont(0);
    KepGuiTrueTypeFont* trueType = font != nullptr ? font->AsTrueTypeFont() : nullptr;
    return trueType != nullptr ? trueType->GetFace() : nullptr;
}
