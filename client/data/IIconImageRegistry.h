#pragma once

// Where the item icons are registered: the shared GUI dialog, handed to the item tables by the
// application at start-up (the dialog lives in the GUI, which the data does not reach).
class IIconImageRegistry
{
public:
    virtual ~IIconImageRegistry() = default;
    // The slot of the texture file (not multilingual); negative when it gets none.
    virtual int AddTexture(const char* file) = 0;
    // An image of a cell (x, y, width, height in pixels) on a slot's texture; false, and nothing
    // changes, when the name is taken or the slot does not exist.
    virtual bool AddImage(const char* name, int slot, int x, int y, int width, int height) = 0;
};
