#pragma once

#include "KepPlatform.h"

#include <string>
#include <vector>

class IKepEngine;
class IKepObject;

// The sample court with the box character and the ball, drawn by a real engine that reads the
// sample installation: the court receives the shadow map, the character casts into it. The
// sample meshes are in metres while the match light expects centimetres, so every object is
// placed at a scale of 100. One scene at a time: the caster callback finds it through a static.
class SampleScene
{
public:
    struct Options
    {
        std::string motion = "MT_RootIdle";
        int shadowMode = 3;
        // Off: the character still casts but is not drawn, so all of its shadow shows.
        bool drawCharacter = true;
        bool characterCasts = true;
    };

    enum
    {
        ClearColour = 0xFF203040,
    };

    ~SampleScene();

    // False, with the reason in Error(), when an object, the motion or the shadow mode fails.
    bool Open(IKepEngine* engine, const Options& options);
    void Close();
    // Advances the objects by seconds and draws one frame into the back buffer, not presented.
    bool DrawFrame(float seconds);
    // The back buffer's pixels, row after row; width set to its width. Empty when unreadable.
    std::vector<D3DCOLOR> ReadPixels(UINT* width) const;
    // Where the character's feet stand, in world units.
    static D3DXVECTOR3 CharacterPosition();
    // Where a world point lands in the back buffer.
    POINT Project(const D3DXVECTOR3& world) const;
    const std::string& Error() const { return m_error; }
    IKepObject* Character() const { return m_character; }

private:
    static void CastShadows();
    IKepObject* Place(const char* path, const D3DXVECTOR3& position);
    bool SetCamera();

    static SampleScene* s_current;

    IKepEngine* m_engine = nullptr;
    Options m_options;
    IKepObject* m_court = nullptr;
    IKepObject* m_ball = nullptr;
    IKepObject* m_character = nullptr;
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    std::string m_error;
};
