#pragma once

#include "client/data/items/IIconImageRegistry.h"

#include <map>
#include <string>
#include <vector>

// The item icons' registry as the shared GUI dialog keeps it: every texture gets the next slot,
// an image is refused when its name is taken or its slot does not exist. It records what was
// registered (header only: programs that use it link the data library).
class RecordingIconImages : public IIconImageRegistry
{
public:
    struct Image
    {
        int slot;
        int x;
        int y;
        int width;
        int height;
    };

    int AddTexture(const char* file) override
    {
        if (refuseTextures)
            return -1;
        textures.push_back(file);
        return static_cast<int>(textures.size()) - 1;
    }

    bool AddImage(const char* name, int slot, int x, int y, int width, int height) override
    {
        if (slot < 0 || slot >= static_cast<int>(textures.size()))
            return false;
        return images.emplace(name, Image{ slot, x, y, width, height }).second;
    }

    const Image* Find(const char* name) const
    {
        const auto found = images.find(name);
        return found != images.end() ? &found->second : nullptr;
    }

    std::vector<std::string> textures;
    std::map<std::string, Image> images;
    bool refuseTextures = false;
};
