#pragma once

#include <string>

// One named image of a texture: its source cell in pixels.
struct SharedDialogImage
{
    std::string m_name;
    int m_x;
    int m_y;
    int m_width;
    int m_height;
};

// Registers textureFile (not multilingual) in the shared GUI dialog, the dialog of
// Gui_Common.xml, then each image on that texture, as KepGuiDialog::AddTexture and AddImage do:
// the texture reuses the slot of the same file, an image whose name is taken is refused. False
// when the texture gets no slot or an image is refused (the images before it stay). Until the
// GUI is built, the registry below holds what the dialog would.
bool AddSharedDialogImages(const char* textureFile, const SharedDialogImage* images, int count);

// The texture slot and cell of a registered image; null when the name is not registered.
struct SharedDialogImageEntry
{
    int m_texture;
    SharedDialogImage m_image;
};
const SharedDialogImageEntry* FindSharedDialogImage(const char* name);
int GetSharedDialogTextureCount();
// Null outside 0 .. count - 1.
const char* GetSharedDialogTexture(int slot);
// Forgets every texture and image (tests: the dialog itself lives for the whole run).
void ClearSharedDialogImages();
