#pragma once

#include "client/gui/windows/CGuiRect.h"
#include "client/gui/windows/CSprite2D.h"

class IKepTextureHandle;

// A GUI texture named relative to the GUI root's resource folder, loaded on first use and drawn
// either as one frame of a vertical strip or as one cell of a grid stretched over a rectangle.
// A file that fails to load is not tried again.
class CGuiImage
{
public:
    static const int NameSize = 128;

    CGuiImage();
    virtual ~CGuiImage();

    // A name of 128 characters or more is refused with a trace: the image then draws nothing.
    void SetImage(const char* name, int frameCount);
    bool LoadTexture();
    CGuiPoint GetSize();
    void SetFrameQuad(CGuiPoint position, int frame);
    // Alpha 0..255: 255 draws the texture fully, 0 hides it.
    void Render(CGuiRect destination, int column, int columns, int row, int rows, float rotation, float scale,
                int alpha);
    void ReleaseTexture();

    const char* GetName() const { return m_name; }
    int GetFrameCount() const { return m_frameCount; }
    IKepTextureHandle* GetTexture() const { return m_texture; }

private:
    CGuiImage(const CGuiImage&) = delete;
    CGuiImage& operator=(const CGuiImage&) = delete;

    void Draw();

    IKepTextureHandle* m_texture;
    char m_name[NameSize];
    GuiVertex m_vertices[4];
    int m_vertexOrder[4];
    CGuiRect m_textureRect;
    int m_frameCount;
    bool m_loadPending;
};
