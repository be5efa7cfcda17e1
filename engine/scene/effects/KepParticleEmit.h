/*
 * Declares the particle emitter, its per-particle state and the vertex layout it produces. Callers
 * configure and start an emitter through the IKepEffParticleObj interface, while the non-virtual
 * methods build, advance and read it. The usual order is SetParams, Play, then Update and
 * FillVertices for each picture, after which the vertices, texture and blend modes can be read.
 * The emitter owns its arrays and its texture reference.
 */
#pragma once

#include "engine/include/IKepEffParticleObj.h"
#include "engine/scene/effects/KepSprayVectorList.h"
#include "engine/scene/effects/KepSubTextureTable.h"

class IKepEngine;
class IKepTextureHandle;

// One vertex of a particle quad (FVF 0x152).
struct KepParticleVertex
{
    D3DXVECTOR3 m_position;
    D3DXVECTOR3 m_normal;
    D3DCOLOR m_colour;
    float m_u;
    float m_v;
};
// Two vectors of 12 bytes, a 4-byte colour and two 4-byte coordinates make 36; a new or reordered
// field would break the match with the FVF.
static_assert(sizeof(KepParticleVertex) == 36, "KepParticleVertex is the vertex buffer's layout");

// State of one particle. Allocate clears it bytewise, so it must stay free of members that need a
// constructor or own memory.
struct KepParticle
{
    BYTE m_live;
    // Travel since birth, recomputed from the age; the spawn position and the list vectors are
    // kept apart and added in WriteQuad.
    D3DXVECTOR3 m_offset;
    D3DXVECTOR3 m_spawnPosition;
    D3DXVECTOR3 m_startVector;
    D3DXVECTOR3 m_endVector;
    D3DXVECTOR3 m_velocity;
    // The velocity as first drawn, which Respawn restores after emitter movement or a rotation has
    // changed m_velocity.
    D3DXVECTOR3 m_initialVelocity;
    D3DXVECTOR3 m_accelTerm;
    // Birth and death are points on the emitter's clock, while age and life are durations, all in
    // milliseconds.
    float m_spawnTime;
    float m_deathTime;
    float m_age;
    float m_life;
    float m_size;
    float m_baseSize;
    float m_spinTime;
    float m_angle;
    float m_oscAmplitude;
    float m_oscPeriod;
    float m_oscDirection;
    float m_oscPhase;
    D3DXVECTOR3 m_oscOffset;
    int32_t m_alpha;
    uint32_t m_startFrame;
    // The play period in which mode 3 last drew a frame, or -1 before the first draw.
    int32_t m_lastPeriod;
};

// A particle emitter driven by a definition; its times are milliseconds. The engine hands it
// the engine it loads textures from and reads the view matrix of.
class KepParticleEmit : public IKepEffParticleObj
{
public:
    enum
    {
        // The manager's sort list holds no more quads than this.
        MaxParticles = 32000,
        ViewTransform = 2,
    };

    // The engine pointer is kept but not released, so the engine must outlive its use here. Null
    // is accepted: textures then fail to load and the view is taken as identity.
    explicit KepParticleEmit(IKepEngine* engine);
    ~KepParticleEmit() override;

    int LoadTexture(const char* path) override;
    void SetParams(const SSParam* params) override;
    void SetActive(bool active) override { m_active = active; }
    bool IsActive() override { return m_active; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }
    // Multiplies the time step given to Update; zero or less freezes the emitter.
    void SetSpeed(float timeScale) override { m_speed = timeScale; }
    float GetSpeed() override { return m_speed; }
    void SetRepeatCount(int count) override { m_repeatCount = count; }
    void AddRepeat() override { ++m_repeatCount; }
    int GetRepeatCount() override { return m_repeatCount; }
    void SetPosition(const D3DXVECTOR3* position, bool alsoPrevious) override;
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override;
    float GetElapsedTime() override { return m_elapsed; }
    float GetDisplayUntil() override { return m_def.m_ptDisplayUntil; }
    const char* GetName() override { return m_def.m_ssName; }
    int GetUniqueId() override { return m_uniqueId; }
    bool IsTextureLoaded() override { return m_textureLoaded; }
    void GetTexturePath(char* out) override;
    float GetFrameDuration() override { return m_msPerFrame; }
    bool IsPlaying() override;
    void PlayAt(const D3DXVECTOR3* position, bool alsoPrevious) override;
    void Play() override;
    void SetStopAtCurrentTime(bool stop) override;
    float GetStopTime() override { return m_stopTime; }
    void Stop() override;
    void SetScale(float sizeScale, float positionScale) override;
    void SetSizeScale(float scale) override { m_sizeScale = scale; }
    void SetPositionScale(float scale) override { m_positionScale = scale; }
    void SetRotation(float x, float y, float z) override;
    void ClearRotation() override;
    void AlignToDirection(const D3DXVECTOR3* direction) override;
    void RotateByAngles(float x, float y, float z) override;
    void SetBlendModes(int sourceBlend, int destBlend) override;
    void SetSrcBlend(int blend) override { m_srcBlend = blend; }
    void SetDestBlend(int blend) override { m_destBlend = blend; }
    void SetSelfDestruct() override;
    bool IsAutoLoaded() override { return m_autoLoaded != 0; }
    int GetParticleCount() override { return m_particleCount; }
    int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }

    // Ignores a null record or a zero frame rate and keeps the earlier definition. The arrays do
    // not follow the new values until Build runs.
    void SetDefinition(const SSParam* params);
    bool Build();
    void Reset();
    // Takes milliseconds. False means the emitter is idle and nothing moved.
    bool Update(float dt);
    bool FillVertices();

    void SetUniqueId(int id) { m_uniqueId = id; }
    void SetAutoLoaded(bool autoLoaded) { m_autoLoaded = autoLoaded ? 1 : 0; }
    bool IsSelfDestructing() const { return m_selfDestruct != 0; }
    IKepTextureHandle* GetTexture() const { return m_texture; }
    // The name the texture was loaded under; empty without one.
    const char* GetTextureName() const { return m_textureName; }
    int GetSrcBlend() const { return m_srcBlend; }
    int GetDestBlend() const { return m_destBlend; }
    // Holds four vertices for each quad counted by GetQuadCount. The pointer is invalid after the
    // next Build, which frees the array.
    const KepParticleVertex* GetVertices() const { return m_vertices; }
    int GetQuadCount() const { return m_quadCount; }
    const KepParticle* GetParticles() const { return m_particles; }
    const KepSubTextureTable& GetSubTextureTable() const { return m_subTexture; }

    // The definition with every frame count turned into milliseconds.
    struct Definition
    {
        uint32_t m_framerate;
        int32_t m_seed;
        char m_ssName[SSParam::TextSize];
        int32_t m_color[3];
        float m_pfOffAxis, m_pfOffAxisSpread, m_pfOffPlane, m_pfOffPlaneSpread;
        // Zero makes m_pqQuantity a number per frame, any other value a total for the whole
        // emission window.
        uint8_t m_pqType;
        uint32_t m_pqQuantity;
        float m_pmSpeed, m_pmSpeedVar;
        // The display limit is -1 when the effect has no end.
        float m_ptEmitStart, m_ptEmitStop, m_ptDisplayUntil;
        // The variation is in milliseconds and is added to the life; the size variation below is a
        // percentage.
        float m_ptLife, m_ptLifeVar;
        float m_psSize, m_psSizeVar, m_psGrowFor, m_psFadeFor;
        float m_sscSpinTime, m_sscSpinTimeVar, m_sscPhase, m_sscPhaseVar;
        float m_omiInfluence, m_omiMultiplier, m_omiMultiplierVar;
        float m_bmAmplitude, m_bmAmplitudeVar, m_bmPeriod, m_bmPeriodVar, m_bmPhase, m_bmPhaseVar;
        float m_exFadeIn, m_exFadeOut;
        D3DXVECTOR3 m_exAccel;
        float m_exVecListEndStart, m_exVecListEndStop;
        char m_texturePath[SSParam::TextSize];
        uint32_t m_subTexSize, m_subTexCount;
        int32_t m_subPlayBack;
        float m_subPlayTime;
        int32_t m_defaultSub;
        int32_t m_srcBlend, m_destBlend;
        bool m_startListLoaded, m_endListLoaded;
    };
    const Definition& GetDefinition() const { return m_def; }

private:
    // A copy would share the raw arrays and the texture reference, and both destructors would
    // release them.
    KepParticleEmit(const KepParticleEmit&) = delete;
    KepParticleEmit& operator=(const KepParticleEmit&) = delete;

    void FreeArrays();
    bool Allocate();
    void ReleaseTexture();
    void InitParticle(int index);
    float ScheduleSlot(int index) const;
    void Respawn(KepParticle* particle);
    void UpdateParticle(KepParticle* particle, float dt);
    // Const for the emitter, but it may store a newly drawn frame in the particle.
    uint32_t SelectFrame(KepParticle* particle) const;
    void WriteQuad(const KepParticle& particle, const D3DXMATRIX& billboard, const D3DXMATRIX* rotation);
    void RotateVelocities(const D3DXMATRIX& rotation);

    IKepEngine* m_engine;
    int32_t m_uniqueId;
    BYTE m_autoLoaded;
    KepSubTextureTable m_subTexture;
    KepSprayVectorList m_startList;
    KepSprayVectorList m_endList;
    IKepTextureHandle* m_texture;
    bool m_textureLoaded;
    char m_textureName[SSParam::TextSize];
    int32_t m_srcBlend;
    int32_t m_destBlend;
    // Set once a usable definition has been copied; Allocate refuses to run before that.
    bool m_definitionSet;
    Definition m_def;
    KepParticle* m_particles;
    int m_particleCount;
    KepParticleVertex* m_vertices;
    int m_quadCount;
    D3DXVECTOR3 m_normals[4];
    float m_msPerFrame;
    // Scaled time since the last Reset, the clock that spawn and death times are measured on.
    float m_elapsed;
    bool m_initialised;
    bool m_active;
    bool m_visible;
    float m_speed;
    // Passes left to play; Update subtracts one when a display limit is reached.
    int32_t m_repeatCount;
    BYTE m_selfDestruct;
    // Clock value at which a stop was requested, or -1 for none.
    float m_stopTime;
    float m_sizeScale;
    float m_positionScale;
    D3DXVECTOR3 m_position;
    // Position at the end of the last Update, from which the emitter's movement is derived.
    D3DXVECTOR3 m_previousPosition;
    D3DXVECTOR3 m_rotation;
};
