#pragma once

#include "engine/foundation/KepResInstance.h"
#include "engine/include/KepPlatform.h"

#include <vector>

class IKepStream;
class IKepTextureHandle;

// A decoded image file: one texture, or for an .ifl image list its frames.
class TextureData : public KepResInstance
{
public:
    enum
    {
        // The DDS magic and header, stored inverted in a .tex file.
        TexHeaderSize = 128,
        IflLineSize = 256,
        IflMaxLines = 65,
        TgaHeaderSize = 18,
    };

    TextureData();
    ~TextureData() override;

    IDirect3DTexture9* m_texture;
    BYTE m_isImageList;
    std::vector<IKepTextureHandle*> m_frames;
    // Thirtieths of a second each frame is shown, in frame order.
    std::vector<int> m_frameNumbers;

private:
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
};

// The resource manager's loaders of the image kinds.
KepResInstance* KepLoadTexFile(IKepStream* stream);
KepResInstance* KepLoadDdsFile(IKepStream* stream);
KepResInstance* KepLoadTgaFile(IKepStream* stream);
// .jpg and .png.
KepResInstance* KepLoadImageFile(IKepStream* stream);
KepResInstance* KepLoadIflFile(IKepStream* stream);

// Inverts the first 128 bytes in place: .tex to .dds and back. False (nothing changed) for a
// shorter image.
bool KepInvertTexHeader(std::vector<BYTE>* bytes);
