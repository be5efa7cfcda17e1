#pragma once

#include "engine/include/KepPlatform.h"

#include <string>

class KepGuiDialog;

// One named piece of a dialog's texture slot, optionally a 9-slice frame (border widths not all 0).
struct KepGuiImage
{
    std::string m_name;
    KepGuiDialog* m_dialog = nullptr;
    int m_textureSlot = -1;
    RECT m_source = {};
    RECT m_border = {};
};

inline bool KepGuiImageHasBorder(const KepGuiImage& image)
{
    return image.m_border.left != 0 || image.m_border.top != 0 || image.m_border.right != 0 ||
           image.m_border.bottom != 0;
}
