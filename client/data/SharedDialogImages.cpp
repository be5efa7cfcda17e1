/*
 * Keeps a registry of textures and of the named image cells on them. An image refers to its
 * texture by slot, the position in the texture list, so textures are only appended and a slot
 * keeps its meaning until everything is cleared.
 */
#include "SharedDialogImages.h"

#include <map>
#include <vector>

#include <cstring>

namespace
{

struct Registry
{
    std::vector<std::string> textures;
    std::map<std::string, SharedDialogImageEntry> images;
};

Registry g_registry;

int AddTexture(const char* file)
{
    // The comparison ignores case, so "Icon.dds" and "icon.dds" share one slot.
    for (size_t slot = 0; slot < g_registry.textures.size(); ++slot)
    {
        if (_stricmp(g_registry.textures[slot].c_str(), file) == 0)
            return static_cast<int>(slot);
    }
    g_registry.textures.push_back(file);
    return static_cast<int>(g_registry.textures.size()) - 1;
}

}

bool AddSharedDialogImages(const char* textureFile, const SharedDialogImage* images, int count)
{
    if (textureFile == nullptr || (images == nullptr && count > 0))
        return false;
    int slot = AddTexture(textureFile);
    for (int i = 0; i < count; ++i)
    {
        SharedDialogImageEntry entry = {slot, images[i]};
        // emplace leaves an existing entry alone and reports false, so the first image of a name
        // is kept.
        if (!g_registry.images.emplace(images[i].m_name, entry).second)
            return false;
    }
    return true;
}

const SharedDialogImageEntry* FindSharedDialogImage(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Adding more images does not move map entries, so the pointer holds until
    // ClearSharedDialogImages.
    auto found = g_registry.images.find(name);
    return found != g_registry.images.end() ? &found->second : nullptr;
}

int GetSharedDialogTextureCount()
{
    return static_cast<int>(g_registry.textures.size());
}

const char* GetSharedDialogTexture(int slot)
{
    if (slot < 0 || slot >= GetSharedDialogTextureCount())
        return nullptr;
    // Use or copy the text before another texture is added: a growing vector may move its strings.
    return g_registry.textures[static_cast<size_t>(slot)].c_str();
}

void ClearSharedDialogImages()
{
    g_registry = Registry();
}
