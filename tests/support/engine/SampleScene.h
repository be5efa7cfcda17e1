#pragma once

#include "engine/include/KepPlatform.h"

#include <memory>
#include <string>
#include <vector>

class CLensFlare;
class IKepEffect;
class IKepEffTrailObj;
class IKepEngine;
class IKepObject;
class IKepTextureHandle;
class ManualClock;

// The sample court with the box character and the ball, drawn by a real engine that reads the
// sample installation: the court receives the shadow map, the character casts into it. The
// sample court is in metres while the match light expects centimetres, so every object is
// placed at a scale of 100 (the character and the ball, in the match's units, scaled to metres
// first). Over them: the sample particle scene's dust, smoke ring and burst,
// the racket's hit effect at the ball, a trail behind a swinging edge, the sun's lens flare and,
// on request, the collision world as a wireframe. One scene at a time: the caster callback finds
// it through a static.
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
        // The particle scene's dust, smoke ring and burst; the hit effect at the ball; the trail
        // behind the swinging edge; the sun's lens flare.
        bool particles = true;
        bool hitEffect = true;
        bool trail = true;
        bool flare = true;
        // The court's collision mesh, drawn by the engine at the end of the frame.
        bool collision = false;
        // Moved on by each frame's seconds, so the engine's frame time is the scene's own; the
        // engine's frame timer must have been made while it was the current clock. Null: real time.
        ManualClock* clock = nullptr;
    };

    enum
    {
        ClearColour = 0xFF203040,
    };

    SampleScene();
    ~SampleScene();

    // The particle definitions are encrypted: hands DataKey of Save/Config.ini to the engine.
    // Call it before the engine narrows the file search to Res/. False without a key.
    static bool TakeDataKey();

    // False, with the reason in Error(), when an object, the motion, the shadow mode or a chosen
    // effect or the collision mesh fails.
    bool Open(IKepEngine* engine, const Options& options);
    void Close();
    // Advances the objects by seconds and draws one frame into the back buffer, not presented.
    bool DrawFrame(float seconds);
    // The back buffer's pixels, row after row; width set to its width. Empty when unreadable.
    std::vector<D3DCOLOR> ReadPixels(UINT* width) const;
    // Where the character's feet stand, in world units.
    static D3DXVECTOR3 CharacterPosition();
    // Where the hit effect plays, the first dust, the smoke ring and the burst stand and the sun is.
    static D3DXVECTOR3 HitPosition();
    static D3DXVECTOR3 DustPosition();
    static D3DXVECTOR3 SmokePosition();
    static D3DXVECTOR3 BurstPosition();
    static D3DXVECTOR3 SunPosition();
    // The swinging edge the trail follows, seconds after the scene opened.
    static void SwingEdge(float seconds, D3DXVECTOR3* inner, D3DXVECTOR3* outer);
    // Where a world point lands in the back buffer.
    POINT Project(const D3DXVECTOR3& world) const;
    const std::string& Error() const { return m_error; }
    IKepObject* Character() const { return m_character; }

private:
    static void CastShadows();
    // unitScale: one unit of the source in the scene's metres (1 for the scene's own meshes).
    IKepObject* Place(const char* path, const D3DXVECTOR3& position, float unitScale = 1.0f);
    bool SetCamera();
    bool OpenEffects();
    bool OpenParticles();
    bool PlayEmitter(const char* name, const D3DXVECTOR3& position);
    bool OpenTrail();
    bool OpenFlare();
    bool OpenCollision();
    void CloseEffects();
    void CloseCollision();
    void UpdateEffects(float seconds);
    void DrawEffects();
    void EndFrame();

    static SampleScene* s_current;

    IKepEngine* m_engine = nullptr;
    Options m_options;
    IKepObject* m_court = nullptr;
    IKepObject* m_ball = nullptr;
    IKepObject* m_character = nullptr;
    IKepEffect* m_hit = nullptr;
    int m_hitId = 0;
    float m_sinceHit = 0.0f;
    float m_time = 0.0f;
    IKepEffTrailObj* m_trail = nullptr;
    IKepTextureHandle* m_trailTexture = nullptr;
    std::unique_ptr<CLensFlare> m_flare;
    int m_collisionMesh = -1;
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    std::string m_error;
};
