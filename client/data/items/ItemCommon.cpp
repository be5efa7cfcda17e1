/*
 * Loads what the item tables rely on: the names of the icon images and the mesh path per character
 * and index. Load registers the icon sheets in the given image registry, reads the meshes, then
 * sets the language-dependent attribute names that ItemBase uses. Records loaded afterwards check
 * their icons through HasIcon, so this singleton has to be loaded before the item tables.
 */
#include "client/data/items/ItemCommon.h"

#include "client/data/items/IIconImageRegistry.h"
#include "client/data/items/ItemTableFile.h"
#include "client/data/items/ItemXmlReader.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"

#include <cstdio>

namespace
{

const char* const kUnit = "ItemCommon";
const char* const kIconFile = "Res/Script/Item/Info_Item_Icon.xml";
const char* const kMeshFile = "Res/Script/Item/Info_Item_Mesh.xml";
const int kTextChars = 1023;

// Registers the sheet's texture, then its 25 cells as <Name>_00 .. <Name>_24; the names are
// added to names as they are registered.
bool RegisterSheet(IIconImageRegistry* images, const std::string& textureFile, const std::string& sheetName,
                   std::map<std::string, int>* names)
{
    // A negative slot means the texture was refused.
    const int slot = images->AddTexture(textureFile.c_str());
    if (slot < 0)
        return false;
    for (int i = 0; i < ItemCommon::IconsPerSheet; ++i)
    {
        // Room for a 1023-character sheet name, the three characters of the suffix and the
        // terminator: 1027 bytes.
        char name[1100];
        std::snprintf(name, sizeof(name), "%s_%02d", sheetName.c_str(), i);
        // The remainder gives the column and the quotient the row, so cells are numbered left to
        // right, then top to bottom; cell 0 lies one margin in from both edges.
        const int x = ItemCommon::IconMargin + ItemCommon::IconPitch * (i % ItemCommon::IconColumns);
        const int y = ItemCommon::IconMargin + ItemCommon::IconPitch * (i / ItemCommon::IconColumns);
        if (!images->AddImage(name, slot, x, y, ItemCommon::IconSize, ItemCommon::IconSize))
            return false;
        (*names)[name] = 1;
    }
    return true;
}

}

ItemCommon* ItemCommon::GetInstance()
{
    static ItemCommon instance;
    return &instance;
}

bool ItemCommon::Load(IIconImageRegistry* images)
{
    // When the icons fail, the meshes are not read and the attribute names stay as they were.
    if (!LoadIcons(images) || !LoadMeshes())
        return false;
    ItemBase::InitLangAttributeNames();
    return true;
}

bool ItemCommon::LoadIcons(IIconImageRegistry* images)
{
    // Emptied before the registry check, so that a failed load leaves no names of an earlier one.
    m_icons.clear();
    if (images == nullptr)
    {
        KepTraceA("%s: no shared dialog to register the icons in\n", kIconFile);
        return false;
    }
    int sheets = 0;
    bool loaded = ForEachItemElement(
        kIconFile, "IconList", "Icon",
        [&](const ItemXmlReader& reader)
        {
            std::string name;
            std::string path;
            if (!reader.Text(kUnit, "Name", kTextChars, &name) || !reader.Text(kUnit, "Path", kTextChars, &path))
                return false;
            // The texture file is Path/Name, while the images are named after Name alone: Path "a"
            // with Name "b" loads "a/b" and registers "b_00" onwards.
            const std::string textureFile = path + "/" + name;
            if (!RegisterSheet(images, textureFile, name, &m_icons))
                return reader.BreaksRule("the shared dialog refused the sheet \"%s\" or one of its images",
                                         textureFile.c_str());
            ++sheets;
            return true;
        });
    if (loaded)
        KepTraceA("%s: %d icon sheets\n", kIconFile, sheets);
    return loaded;
}

bool ItemCommon::LoadMeshes()
{
    // Clear empties only the meshes, so the icon names LoadIcons just stored survive.
    Clear();
    bool loaded = ForEachItemElement(
        kMeshFile, "ItemList", "Item",
        [&](const ItemXmlReader& reader)
        {
            int charType = -1;
            int index = 0;
            std::string path;
            if (!reader.Enum(kUnit, "Char", kCharacterTypeNames, kCharacterTypeCount, &charType) ||
                !reader.Int(kUnit, "Index", &index) || !reader.Text(kUnit, "Path", kTextChars, &path))
                return false;
            m_meshes[charType].emplace(index, path);
            return true;
        });
    if (loaded)
        KepTraceA("%s: %d meshes\n", kMeshFile, GetMeshCount());
    return loaded;
}

bool ItemCommon::HasIcon(const char* name) const
{
    return name != nullptr && m_icons.count(name) != 0;
}

const char* ItemCommon::FindMeshPath(int charType, int index) const
{
    if (charType < 0 || charType >= kCharacterTypeCount)
        return nullptr;
    auto found = m_meshes[charType].find(index);
    // The pointer leads into the stored string and is invalid once the meshes are cleared.
    return found != m_meshes[charType].end() ? found->second.c_str() : nullptr;
}

int ItemCommon::GetMeshCount() const
{
    size_t count = 0;
    for (const auto& meshes : m_meshes)
        count += meshes.size();
    return static_cast<int>(count);
}

void ItemCommon::Clear()
{
    for (auto& meshes : m_meshes)
        meshes.clear();
}
