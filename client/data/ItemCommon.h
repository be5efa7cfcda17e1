#pragma once

#include "ItemBase.h"

class IIconImageRegistry;

#include <map>
#include <string>

// The item icons registered from Info_Item_Icon.xml and the item meshes of each character type
// from Info_Item_Mesh.xml.
class ItemCommon
{
public:
    enum
    {
        IconsPerSheet = 25,
        IconColumns = 5,
        IconSize = 100,
        IconPitch = 102,
        IconMargin = 2,
    };

    static ItemCommon* GetInstance();

    // LoadIcons, LoadMeshes, then the language attribute names; false at the first failure.
    bool Load(IIconImageRegistry* images);
    // Each icon sheet is registered in the shared dialog as the images <Name>_00 .. <Name>_24;
    // false without a dialog.
    bool LoadIcons(IIconImageRegistry* images);
    // The first element of a character type and index wins.
    bool LoadMeshes();
    bool HasIcon(const char* name) const;
    // Null when nothing is registered for the character type (0..4) and item index.
    const char* FindMeshPath(int charType, int index) const;
    int GetIconCount() const { return static_cast<int>(m_icons.size()); }
    int GetMeshCount() const;
    // Empties the mesh maps; the icon set stays until exit, as the shared dialog's images do.
    void Clear();

private:
    ItemCommon() {}
    ItemCommon(const ItemCommon&) = delete;
    ItemCommon& operator=(const ItemCommon&) = delete;

    std::map<std::string, int> m_icons;
    std::map<int, std::string> m_meshes[kCharacterTypeCount];
};
