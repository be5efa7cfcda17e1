/*
 * Simulates a cloud of textured quads from a definition and writes their vertices for a renderer
 * to draw. SetDefinition turns frame counts into milliseconds, Build allocates particles and
 * vertices and loads the texture, and Reset puts the particles on their starting schedule. After
 * that Play arms the emitter, Update advances the shared clock m_elapsed and moves the particles,
 * and FillVertices turns the visible ones into camera-facing quads. Most particle values are
 * worked out afresh from the particle's age, so the spawn time and the clock decide nearly
 * everything. Random values come from the C library generator, reseeded by Reset.
 */
#include "engine/scene/effects/KepParticleEmit.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
const float DegreesToRadians = 0.017453292f;

const D3DXVECTOR3 Corners[4] = {
    D3DXVECTOR3(-0.5f, -0.5f, 0.0f),
    D3DXVECTOR3(0.5f, -0.5f, 0.0f),
    D3DXVECTOR3(-0.5f, 0.5f, 0.0f),
    D3DXVECTOR3(0.5f, 0.5f, 0.0f),
};

// A value within +/- percent of base in 201 steps of the C library generator.
float Vary(float base, float percent)
{
    // With base 10 and percent 20 the spread is 2, so the result runs from 8 to 12 in steps of
    // 0.02.
    float spread = base * percent / 100.0f;
    return (base - spread) + spread * static_cast<float>(std::rand() % 201) / 100.0f;
}

// Here the spread is an absolute amount, not a percentage as in Vary: centre 30 with spread 10
// gives 20 to 40 in steps of 0.2.
float Spread(float centre, float spread)
{
    return (centre - spread) + 2.0f * spread * static_cast<float>(std::rand() % 101) / 100.0f;
}

// A definition names "no list" with the word NULL in any letter case, so that word must not reach
// the list loader as a path.
bool IsNoList(const char* name)
{
    return _stricmp(name, "NULL") == 0;
}

// The list is asked for a vector only if it loaded; with no list, or no vector from it, the
// particle gets no displacement.
D3DXVECTOR3 NextOrZero(KepSprayVectorList* list, bool loaded)
{
    const D3DXVECTOR3* vector = loaded ? list->Next() : nullptr;
    return vector != nullptr ? *vector : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}
}

// The repeat count of 0 keeps Update idle until Play or a repeat setter raises it, and a stop time
// of -1 means that no stop was asked for.
KepParticleEmit::KepParticleEmit(IKepEngine* engine)
    : m_engine(engine), m_uniqueId(0), m_autoLoaded(0), m_texture(nullptr), m_textureLoaded(false), m_srcBlend(2),
      m_destBlend(2), m_definitionSet(false), m_particles(nullptr), m_particleCount(0), m_vertices(nullptr),
      m_quadCount(0), m_msPerFrame(0.0f), m_elapsed(0.0f), m_initialised(false), m_active(false), m_visible(true),
      m_speed(1.0f), m_repeatCount(0), m_selfDestruct(0), m_stopTime(-1.0f), m_sizeScale(1.0f), m_positionScale(1.0f),
      m_position(0.0f, 0.0f, 0.0f), m_previousPosition(0.0f, 0.0f, 0.0f), m_rotation(0.0f, 0.0f, 0.0f)
{
    m_textureName[0] = '\0';
    std::memset(&m_def, 0, sizeof(m_def));
    for (D3DXVECTOR3& normal : m_normals)
        normal = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
}

KepParticleEmit::~KepParticleEmit()
{
    ReleaseTexture();
    FreeArrays();
}

// Clears the pointer and the name together, so a repeated call finds nothing left to release.
void KepParticleEmit::ReleaseTexture()
{
    if (m_texture != nullptr)
        m_texture->Release();
    m_texture = nullptr;
    m_textureName[0] = '\0';
}

// The old texture goes first, so a failed load leaves the emitter without one. The path must not
// be the pointer from GetTextureName, because that buffer is emptied before the path is read.
// Without an engine the result is 1, which counts as not loaded.
int KepParticleEmit::LoadTexture(const char* path)
{
    ReleaseTexture();
    IKepTextureHandle* handle = nullptr;
    int result = m_engine != nullptr ? m_engine->CreateKepTextureFromFile(path, 1, 0, D3DFMT_A8R8G8B8, &handle) : 1;
    if (handle != nullptr)
    {
        m_texture = handle;
        KepCopyText(m_textureName, sizeof(m_textureName), path);
    }
    m_textureLoaded = result == 0;
    return result;
}

// Build reads the converted definition, so SetDefinition has to come first. The zero repeat count
// leaves the emitter ready but still: Update returns false until Play sets the count to 1.
void KepParticleEmit::SetParams(const SSParam* params)
{
    SetDefinition(params);
    Build();
    m_active = true;
    m_repeatCount = 0;
}

void KepParticleEmit::SetPosition(const D3DXVECTOR3* position, bool alsoPrevious)
{
    if (position == nullptr)
        return;
    m_position = *position;
    if (alsoPrevious)
        m_previousPosition = *position;
}

D3DXVECTOR3* KepParticleEmit::GetPosition(D3DXVECTOR3* out)
{
    if (out != nullptr)
        *out = m_position;
    return out;
}

void KepParticleEmit::GetTexturePath(char* out)
{
    if (out != nullptr)
        KepCopyText(out, SSParam::TextSize, m_textureName);
}

// A non-zero clock stands for playing, so the answer is still false between Play and the first
// Update that adds time.
bool KepParticleEmit::IsPlaying()
{
    return m_active && m_elapsed != 0.0f;
}

void KepParticleEmit::PlayAt(const D3DXVECTOR3* position, bool alsoPrevious)
{
    // The position goes in before Play because the Reset inside it copies m_position into the
    // particles as their spawn position.
    SetPosition(position, alsoPrevious);
    Play();
}

// Starts one pass from time zero. Reset also clears the rotation and the stop time, so a caller
// sets those after Play, not before. The active flag is left as it was, and an inactive emitter
// stays still.
void KepParticleEmit::Play()
{
    if (IsPlaying())
        m_repeatCount = 0;
    Reset();
    m_repeatCount = 1;
}

// Setting the clock back to zero makes IsPlaying false, and the zero repeat count keeps Update
// from starting it again. An emitter that is not playing is left untouched.
void KepParticleEmit::Stop()
{
    if (!IsPlaying())
        return;
    m_repeatCount = 0;
    Reset();
}

// Both scales are read in UpdateParticle, so a change shows after the next Update. Build puts them
// back to 1.
void KepParticleEmit::SetScale(float sizeScale, float positionScale)
{
    m_sizeScale = sizeScale;
    m_positionScale = positionScale;
}

void KepParticleEmit::SetRotation(float x, float y, float z)
{
    m_rotation = D3DXVECTOR3(x, y, z);
}

void KepParticleEmit::ClearRotation()
{
    m_rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void KepParticleEmit::SetBlendModes(int sourceBlend, int destBlend)
{
    m_srcBlend = sourceBlend;
    m_destBlend = destBlend;
}

void KepParticleEmit::SetSelfDestruct()
{
    // This is a notice and not a refusal: the flag is set for an auto-loaded emitter as well.
    if (m_autoLoaded)
        KepTraceA("Attempting to set self-destruct flag for auto-loaded emitter...");
    m_active = false;
    m_selfDestruct = 1;
}

void KepParticleEmit::SetDefinition(const SSParam* params)
{
    // Without a frame rate no time converts: the emitter stays without a definition.
    if (params == nullptr || params->m_framerate == 0)
        return;
    // Length of one frame in milliseconds. At 30 frames a second it is about 33.33, so a life of
    // 15 frames becomes 500.
    float frame = 1000.0f / static_cast<float>(params->m_framerate);
    Definition& def = m_def;
    def.m_framerate = params->m_framerate;
    def.m_seed = params->m_seed;
    KepCopyText(def.m_ssName, sizeof(def.m_ssName), params->m_ssName);
    std::memcpy(def.m_color, params->m_color, sizeof(def.m_color));
    def.m_pfOffAxis = params->m_pfOffAxis;
    def.m_pfOffAxisSpread = params->m_pfOffAxisSpread;
    def.m_pfOffPlane = params->m_pfOffPlane;
    def.m_pfOffPlaneSpread = params->m_pfOffPlaneSpread;
    def.m_pqType = params->m_pqType;
    def.m_pqQuantity = params->m_pqQuantity;
    def.m_pmSpeed = params->m_pmSpeed;
    def.m_pmSpeedVar = params->m_pmSpeedVar;
    def.m_ptEmitStart = static_cast<float>(params->m_ptEmitStart) * frame;
    def.m_ptEmitStop = static_cast<float>(params->m_ptEmitStop) * frame;
    // A negative limit means no limit. It becomes exactly -1 instead of being scaled, and the
    // later tests look at its sign.
    def.m_ptDisplayUntil = params->m_ptDisplayUntil < 0 ? -1.0f : static_cast<float>(params->m_ptDisplayUntil) * frame;
    def.m_ptLife = static_cast<float>(params->m_ptLife) * frame;
    // The life variation is itself a time and is converted, while the spin and period variations
    // below are percentages for Vary and are copied as they are.
    def.m_ptLifeVar = static_cast<float>(params->m_ptLifeVar) * frame;
    def.m_psSize = params->m_psSize;
    def.m_psSizeVar = params->m_psSizeVar;
    def.m_psGrowFor = static_cast<float>(params->m_psGrowFor) * frame;
    def.m_psFadeFor = static_cast<float>(params->m_psFadeFor) * frame;
    def.m_sscSpinTime = static_cast<float>(params->m_sscSpinTime) * frame;
    def.m_sscSpinTimeVar = params->m_sscSpinTimeVar;
    def.m_sscPhase = params->m_sscPhase;
    def.m_sscPhaseVar = params->m_sscPhaseVar;
    def.m_omiInfluence = params->m_omiInfluence;
    def.m_omiMultiplier = params->m_omiMultiplier;
    def.m_omiMultiplierVar = params->m_omiMultiplierVar;
    def.m_bmAmplitude = params->m_bmAmplitude;
    def.m_bmAmplitudeVar = params->m_bmAmplitudeVar;
    def.m_bmPeriod = static_cast<float>(params->m_bmPeriod) * frame;
    def.m_bmPeriodVar = params->m_bmPeriodVar;
    def.m_bmPhase = params->m_bmPhase;
    def.m_bmPhaseVar = params->m_bmPhaseVar;
    def.m_exFadeIn = static_cast<float>(params->m_exFadeIn) * frame;
    def.m_exFadeOut = static_cast<float>(params->m_exFadeOut) * frame;
    def.m_exAccel = D3DXVECTOR3(params->m_exAccel[0], params->m_exAccel[1], params->m_exAccel[2]);
    def.m_exVecListEndStart = static_cast<float>(params->m_exVecListEndStart) * frame;
    def.m_exVecListEndStop = static_cast<float>(params->m_exVecListEndStop) * frame;
    def.m_subPlayTime = static_cast<float>(params->m_subPlayTime) * frame;
    // Both lists are emptied before loading, so vectors of an earlier definition cannot mix with
    // the new ones. The loaded flags later decide whether a list is asked at all.
    m_startList.Clear();
    m_endList.Clear();
    def.m_startListLoaded = !IsNoList(params->m_exVecListStart) && m_startList.Load(params->m_exVecListStart);
    def.m_endListLoaded = !IsNoList(params->m_exVecListEnd) && m_endList.Load(params->m_exVecListEnd);
    KepCopyText(def.m_texturePath, sizeof(def.m_texturePath), params->m_texturePath);
    def.m_subTexSize = params->m_subTexSize;
    def.m_subTexCount = params->m_subTexCount;
    def.m_subPlayBack = params->m_subPlayBack;
    def.m_defaultSub = params->m_defaultSub;
    def.m_srcBlend = params->m_srcBlend;
    def.m_destBlend = params->m_destBlend;
    m_definitionSet = true;
}

// Clearing m_initialised along with the arrays makes Reset refuse to run until Allocate has
// succeeded again.
void KepParticleEmit::FreeArrays()
{
    delete[] m_particles;
    delete[] m_vertices;
    m_particles = nullptr;
    m_vertices = nullptr;
    m_particleCount = 0;
    m_quadCount = 0;
    m_initialised = false;
}

// Works out the number of particles and creates one particle and four vertices for each. The
// members are set only after both allocations succeed, so a failure leaves the emitter with the
// empty state from FreeArrays.
bool KepParticleEmit::Allocate()
{
    if (!m_definitionSet)
    {
        KepTraceA("SSParam structure hasn't been filled! \n");
        return false;
    }
    m_msPerFrame = 1000.0f / static_cast<float>(m_def.m_framerate);
    double count = m_def.m_pqQuantity;
    // The window's ends were converted in float, the frame length here in double: at 30 frames a
    // second ten frames then hold just under eleven frame lengths, as the shipped effects expect.
    double frame = 1000.0 / static_cast<double>(m_def.m_framerate);
    // A zero m_pqType makes the quantity a rate per frame, to be multiplied by the frames in the
    // window; otherwise it is the total. With 3 per frame and the ten-frame window above, the
    // floor gives 32 particles, not 33.
    if (!m_def.m_pqType)
        count = std::floor((static_cast<double>(m_def.m_ptEmitStop) - m_def.m_ptEmitStart + frame) / frame *
                           static_cast<double>(m_def.m_pqQuantity));
    // A window that ends well before it starts gives a negative count, which becomes an empty
    // cloud.
    if (count < 0.0)
        count = 0.0;
    // The manager sorts at most this many quads; a larger cloud fails like an allocation.
    KepParticle* particles = count <= MaxParticles ? new (std::nothrow) KepParticle[static_cast<int>(count)] : nullptr;
    KepParticleVertex* vertices =
        particles != nullptr ? new (std::nothrow) KepParticleVertex[static_cast<int>(count) * 4] : nullptr;
    // One test covers both failures and the limit, since the vertices are not requested without
    // particles. A count of zero passes, because new of an empty array still returns a pointer.
    if (vertices == nullptr)
    {
        delete[] particles;
        // The count can exceed an int when the quantity is large, so it is capped before the cast
        // for the trace.
        KepTraceA("Error allocating memory for %d of particles. \n",
                  count > 2147483647.0 ? 2147483647 : static_cast<int>(count));
        return false;
    }
    std::memset(particles, 0, sizeof(KepParticle) * static_cast<size_t>(count));
    m_particles = particles;
    m_vertices = vertices;
    m_particleCount = static_cast<int>(count);
    m_initialised = true;
    return true;
}

// Rebuilds everything that depends on the definition. If allocation fails it returns early, with
// the arrays gone but the texture and blend modes as before.
bool KepParticleEmit::Build()
{
    FreeArrays();
    if (!Allocate())
        return false;
    m_sizeScale = 1.0f;
    m_positionScale = 1.0f;
    LoadTexture(m_def.m_texturePath);
    // The cell table needs the texture's size, so it is built after the load; without a texture it
    // gets zero for both. Only the four sub-texture fields are filled in, the rest stay zero.
    SSParam tableParams = {};
    tableParams.m_subPlayBack = m_def.m_subPlayBack;
    tableParams.m_defaultSub = m_def.m_defaultSub;
    tableParams.m_subTexCount = m_def.m_subTexCount;
    tableParams.m_subTexSize = m_def.m_subTexSize;
    int width = m_texture != nullptr ? m_texture->GetWidth() : 0;
    int height = m_texture != nullptr ? m_texture->GetHeight() : 0;
    m_subTexture.Build(&tableParams, width, height);
    m_srcBlend = m_def.m_srcBlend;
    m_destBlend = m_def.m_destBlend;
    m_active = true;
    // Reset comes last because InitParticle reads the frame count of the table just built.
    Reset();
    return true;
}

// Returns the emitter to time zero without touching its arrays, texture, scales or repeat count.
// Update calls it between passes too, so a rotation set by the caller lasts for one pass.
void KepParticleEmit::Reset()
{
    if (!m_initialised)
    {
        KepTraceA("Particle Emitter has not yet been initialized! \n");
        return;
    }
    m_elapsed = 0.0f;
    ClearRotation();
    m_stopTime = -1.0f;
    // Seeding before the loop makes InitParticle draw the same random numbers on each reset.
    // Adding, dropping or reordering a draw there changes the look of an effect with the same
    // seed.
    std::srand(static_cast<unsigned>(m_def.m_seed));
    for (int index = 0; index < m_particleCount; ++index)
        InitParticle(index);
}

// Gives the spawn time of a slot, counted from zero. With a total quantity the slots share the
// window: 10 particles over 1000 ms start 100 ms apart. With a rate they share a frame: 2 per
// frame at 30 frames a second start about 16.7 ms apart. A cloud with a zero quantity has no
// slots, so callers that pass an existing index do not divide by zero.
float KepParticleEmit::ScheduleSlot(int index) const
{
    if (m_def.m_pqType)
        return static_cast<float>(index) * (m_def.m_ptEmitStop - m_def.m_ptEmitStart) /
               static_cast<float>(m_particleCount);
    return static_cast<float>(index) * m_msPerFrame / static_cast<float>(m_def.m_pqQuantity);
}

void KepParticleEmit::InitParticle(int index)
{
    const Definition& def = m_def;
    KepParticle& particle = m_particles[index];
    particle.m_live = 1;
    particle.m_spawnTime = ScheduleSlot(index);
    particle.m_age = 0.0f;
    particle.m_life = def.m_ptLife;
    // The variation only lengthens the life: 500 ms with a variation of 100 gives 500 to 600.
    if (def.m_ptLifeVar != 0.0f)
        particle.m_life = static_cast<float>(std::rand() % 101) * def.m_ptLifeVar / 100.0f + def.m_ptLife;
    particle.m_deathTime = particle.m_spawnTime + particle.m_life;
    particle.m_baseSize = def.m_psSizeVar != 0.0f ? Vary(def.m_psSize, def.m_psSizeVar) : def.m_psSize;
    particle.m_size = particle.m_baseSize;
    float offAxis = def.m_pfOffAxisSpread != 0.0f ? Spread(def.m_pfOffAxis, def.m_pfOffAxisSpread) : def.m_pfOffAxis;
    float offPlane = def.m_pfOffPlane;
    // With no off-axis tilt the heading is straight up and a turn about Y would not change it, so
    // no random number is spent on it.
    if (offAxis != 0.0f && def.m_pfOffPlaneSpread != 0.0f)
        offPlane = Spread(def.m_pfOffPlane, def.m_pfOffPlaneSpread);
    D3DXMATRIX direction;
    // D3DX applies the roll before the yaw: the up vector is first tilted by the off-axis angle
    // and then swung round Y. A tilt of 90 degrees alone gives a heading along -X.
    D3DXMatrixRotationYawPitchRoll(&direction, offPlane * DegreesToRadians, 0.0f, offAxis * DegreesToRadians);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 heading;
    D3DXVec3TransformNormal(&heading, &up, &direction);
    float speed = def.m_pmSpeedVar != 0.0f ? Vary(def.m_pmSpeed, def.m_pmSpeedVar) : def.m_pmSpeed;
    // The velocity is distance per definition frame, not per millisecond, as UpdateParticle
    // multiplies it by an age in frames.
    particle.m_velocity = heading * speed;
    particle.m_initialVelocity = particle.m_velocity;
    particle.m_accelTerm = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    particle.m_angle = def.m_sscPhaseVar != 0.0f ? Vary(def.m_sscPhase, def.m_sscPhaseVar) : def.m_sscPhase;
    particle.m_spinTime = 0.0f;
    if (def.m_sscSpinTime != 0.0f)
        particle.m_spinTime =
            def.m_sscSpinTimeVar <= 0.0f ? def.m_sscSpinTime : Vary(def.m_sscSpinTime, def.m_sscSpinTimeVar);
    particle.m_oscAmplitude =
        def.m_bmAmplitudeVar <= 0.0f ? def.m_bmAmplitude : Vary(def.m_bmAmplitude, def.m_bmAmplitudeVar);
    particle.m_oscDirection = static_cast<float>(std::rand() % 361) * DegreesToRadians;
    particle.m_oscPeriod = def.m_bmPeriodVar <= 0.0f ? def.m_bmPeriod : Vary(def.m_bmPeriod, def.m_bmPeriodVar);
    particle.m_oscPhase = def.m_bmPhaseVar <= 0.0f ? def.m_bmPhase : Vary(def.m_bmPhase, def.m_bmPhaseVar);
    particle.m_oscOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    particle.m_offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    particle.m_spawnPosition = m_position;
    particle.m_startVector = NextOrZero(&m_startList, def.m_startListLoaded);
    particle.m_endVector = NextOrZero(&m_endList, def.m_endListLoaded);
    particle.m_alpha = 255;
    // No real period is negative, so -1 makes playback mode 3 draw a frame the first time
    // SelectFrame sees the particle.
    particle.m_lastPeriod = -1;
    uint32_t frameCount = m_subTexture.m_frameCount;
    // Mode 2 plays from the first cell. Otherwise a default of 0 or more names the cell, -2 deals
    // the cells out by particle index, and other negative values pick one at random. SelectFrame
    // wraps the result, so with 4 cells particle 6 shows cell 2.
    if (def.m_subPlayBack == 2)
        particle.m_startFrame = 0;
    else if (def.m_defaultSub >= 0)
        particle.m_startFrame = static_cast<uint32_t>(def.m_defaultSub);
    else if (def.m_defaultSub == -2)
        particle.m_startFrame = static_cast<uint32_t>(index);
    else
        particle.m_startFrame = frameCount != 0 ? static_cast<uint32_t>(std::rand()) % frameCount : 0;
}

// The new life starts at the old death time and not at the current clock, which keeps the rhythm
// even when updates are uneven. A death at 1000 seen at 1016 gives an age of 16. The life span,
// size and starting velocity drawn in InitParticle are used again.
void KepParticleEmit::Respawn(KepParticle* particle)
{
    particle->m_spawnTime = particle->m_deathTime;
    particle->m_age = m_elapsed - particle->m_deathTime;
    particle->m_deathTime += particle->m_life;
    particle->m_velocity = particle->m_initialVelocity;
    particle->m_oscOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (m_def.m_startListLoaded)
        particle->m_startVector = NextOrZero(&m_startList, true);
    particle->m_spawnPosition = m_position;
}

bool KepParticleEmit::Update(float dt)
{
    // Written as a negated comparison, the speed test also turns away a NaN. Only a count of
    // exactly zero stops the emitter, so a negative count keeps it running.
    if (!m_active || !(m_speed > 0.0f) || m_repeatCount == 0)
        return false;
    float scaled = dt * m_speed;
    m_elapsed += scaled;
    for (int index = 0; index < m_particleCount; ++index)
    {
        if (m_particles[index].m_live)
            UpdateParticle(&m_particles[index], scaled);
    }
    // This has to follow the loop: newborn particles use the difference between the two positions
    // as the emitter's movement in this step.
    m_previousPosition = m_position;
    // A limited effect ends its pass here, and Reset sets the clock to zero for the next one. When
    // the count reaches zero the next Update returns false. Without a positive limit the effect
    // runs on.
    if (m_def.m_ptDisplayUntil > 0.0f && m_elapsed >= m_def.m_ptDisplayUntil)
    {
        --m_repeatCount;
        Reset();
    }
    return true;
}

// Brings one live particle to the current clock, including its birth and death. The step dt serves
// only to recognise a newborn; size and travel follow from the age.
void KepParticleEmit::UpdateParticle(KepParticle* particle, float dt)
{
    const Definition& def = m_def;
    // An unborn particle follows the emitter, so it will start from where the emitter is then.
    // Once a stop has been requested it is dropped instead of being born.
    if (particle->m_spawnTime > m_elapsed)
    {
        particle->m_spawnPosition = m_position;
        if (m_stopTime > 0.0f)
            particle->m_live = 0;
        return;
    }
    particle->m_age = m_elapsed - particle->m_spawnTime;
    if (particle->m_life <= particle->m_age)
    {
        // A limited or stopped effect lets its particles die out, while an endless one recycles
        // them through Respawn.
        if (def.m_ptDisplayUntil > 0.0f || m_stopTime > 0.0f)
        {
            particle->m_live = 0;
            return;
        }
        Respawn(particle);
    }
    float age = particle->m_age;
    float life = particle->m_life;
    float size = particle->m_baseSize;
    // Growing takes precedence over shrinking when the two windows overlap. With a growth time of
    // 200 ms and base size 10, age 50 gives 2.5. The shrinking size is held at 0.1 or more before
    // the caller's scale is applied.
    if (def.m_psGrowFor > 0.0f && age < def.m_psGrowFor)
        size = age / def.m_psGrowFor * particle->m_baseSize;
    else if (def.m_psFadeFor > 0.0f && life - age < def.m_psFadeFor)
        size = std::max(0.1f, (life - age) / def.m_psFadeFor * particle->m_baseSize);
    particle->m_size = size * m_sizeScale;
    // A full turn takes m_spinTime, so 500 ms into a spin of 2000 the angle is 90 degrees. Without
    // a spin time the starting phase stays.
    if (def.m_sscSpinTime != 0.0f)
        particle->m_angle = 360.0f / particle->m_spinTime * age;
    if (def.m_bmAmplitude != 0.0f && def.m_bmPeriod < 2500000.0f)
    {
        // Kept: the degree-scaled argument goes to the sine as radians, as the effects were tuned.
        particle->m_oscOffset.z =
            std::sin(360.0f / particle->m_oscPeriod * age + particle->m_oscPhase) * particle->m_oscAmplitude * 0.5f;
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, particle->m_oscDirection);
        D3DXVECTOR3 offset = particle->m_oscOffset;
        D3DXVec3TransformCoord(&particle->m_oscOffset, &offset, &turn);
    }
    // The age is within the current step only in the step that follows the birth, so the chance is
    // drawn once per life. An influence of 100 succeeds on each draw, since the draw goes from 0
    // to 100.
    if (age > 0.0f && age <= dt && def.m_omiInfluence > 0.0f &&
        static_cast<float>(std::rand() % 101) <= def.m_omiInfluence)
    {
        float multiplier =
            def.m_omiMultiplierVar > 0.0f ? Vary(def.m_omiMultiplier, def.m_omiMultiplierVar) : def.m_omiMultiplier;
        // The emitter's movement bends the direction only; the particle's speed is saved here and
        // put back after normalising.
        float speed = D3DXVec3Length(&particle->m_velocity);
        D3DXVECTOR3 moved = particle->m_velocity + (m_position - m_previousPosition) * multiplier;
        D3DXVec3Normalize(&moved, &moved);
        particle->m_velocity = moved * speed;
    }
    // The travel is computed from the whole age, not added up per step, so it does not depend on
    // the update rate. With velocity 2, acceleration 0.5 and 4 frames it is (2 + 2) * 4 = 16.
    float frames = age / m_msPerFrame;
    particle->m_accelTerm = def.m_exAccel * frames;
    particle->m_offset = (particle->m_accelTerm + particle->m_velocity) * (frames * m_positionScale);
    particle->m_alpha = 255;
    // Fading in takes precedence over fading out. At age 50 of a 200 ms fade the alpha is 63, the
    // fraction being cut off.
    if (def.m_exFadeIn > 0.0f && age < def.m_exFadeIn)
        particle->m_alpha = static_cast<int32_t>(age / def.m_exFadeIn * 255.0f);
    else if (def.m_exFadeOut > 0.0f && life - age < def.m_exFadeOut)
        particle->m_alpha = static_cast<int32_t>((life - age) / def.m_exFadeOut * 255.0f);
}

// Picks the cell from the number of whole play times in the age: 250 ms at 100 ms each is period
// 2. Mode 1 loops and mode 2 holds the last cell, so from cell 0 of 4, period 6 gives 2 and 3.
// Mode 3 draws a new cell when the period changes and stores it in the particle.
uint32_t KepParticleEmit::SelectFrame(KepParticle* particle) const
{
    uint32_t count = m_subTexture.m_frameCount;
    if (count == 0)
        return 0;
    int period = m_def.m_subPlayTime > 0.0f ? static_cast<int>(std::floor(particle->m_age / m_def.m_subPlayTime)) : 0;
    uint32_t frame = particle->m_startFrame;
    switch (m_def.m_subPlayBack)
    {
    case 1:
        frame = particle->m_startFrame + static_cast<uint32_t>(period);
        break;
    case 2:
        frame = particle->m_startFrame + static_cast<uint32_t>(period);
        if (frame >= count)
            frame = count - 1;
        break;
    case 3:
        if (period != particle->m_lastPeriod)
        {
            particle->m_lastPeriod = period;
            particle->m_startFrame = static_cast<uint32_t>(std::rand()) % count;
        }
        frame = particle->m_startFrame;
        break;
    default:
        break;
    }
    return frame % count;
}

// Appends one quad at m_quadCount. The vertex array has room for one quad per particle, so a
// particle may be written only once after FillVertices has zeroed the count.
void KepParticleEmit::WriteQuad(const KepParticle& particle, const D3DXMATRIX& billboard, const D3DXMATRIX* rotation)
{
    D3DXMATRIX spin;
    D3DXMATRIX scale;
    D3DXMatrixRotationZ(&spin, (particle.m_angle + m_rotation.z) * DegreesToRadians);
    D3DXMatrixScaling(&scale, particle.m_size, particle.m_size, particle.m_size);
    // D3DX multiplies row vectors, so the corner is spun and sized in its own plane first and then
    // turned to the camera.
    D3DXMATRIX quad = spin * scale * billboard;
    D3DXVECTOR3 place = particle.m_offset + particle.m_startVector + particle.m_oscOffset;
    // Between the two times the particle is drawn towards its end vector: with start 500, stop 900
    // and age 600 it has gone a quarter of the way. Testing the stop time first means the division
    // is reached only when the stop lies after the start.
    if (m_def.m_endListLoaded && particle.m_age >= m_def.m_exVecListEndStart)
    {
        if (particle.m_age >= m_def.m_exVecListEndStop)
            place = particle.m_endVector;
        else
            place += (particle.m_endVector - place) * ((particle.m_age - m_def.m_exVecListEndStart) /
                                                       (m_def.m_exVecListEndStop - m_def.m_exVecListEndStart));
    }
    // The spawn position is added afterwards, so the cloud turns about the point each particle was
    // emitted from and not about the world origin.
    if (rotation != nullptr)
    {
        D3DXVECTOR3 unrotated = place;
        D3DXVec3TransformCoord(&place, &unrotated, rotation);
    }
    quad._41 = particle.m_spawnPosition.x + place.x;
    quad._42 = particle.m_spawnPosition.y + place.y;
    quad._43 = particle.m_spawnPosition.z + place.z;
    const KepSubTextureTable::Cell& cell = m_subTexture.GetCell(SelectFrame(const_cast<KepParticle*>(&particle)));
    // Packs alpha, red, green and blue from the high byte down; the masks keep an out-of-range
    // component from spilling into its neighbour.
    D3DCOLOR colour = (static_cast<DWORD>(particle.m_alpha & 0xFF) << 24) | ((m_def.m_color[0] & 0xFF) << 16) |
                      ((m_def.m_color[1] & 0xFF) << 8) | (m_def.m_color[2] & 0xFF);
    KepParticleVertex* vertex = &m_vertices[m_quadCount * 4];
    for (int corner = 0; corner < 4; ++corner)
    {
        D3DXVec3TransformCoord(&vertex[corner].m_position, &Corners[corner], &quad);
        vertex[corner].m_normal = m_normals[corner];
        vertex[corner].m_colour = colour;
        vertex[corner].m_u = cell.u[corner];
        vertex[corner].m_v = cell.v[corner];
    }
    ++m_quadCount;
}

// Rebuilds the vertices from the state the last Update left. The count is zeroed before the early
// return, so a hidden emitter offers no quads from an earlier frame.
bool KepParticleEmit::FillVertices()
{
    m_quadCount = 0;
    if (!m_visible || m_particles == nullptr)
        return false;
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    if (m_engine != nullptr)
        m_engine->GetTransform(ViewTransform, &view);
    // Without its translation the view matrix is a pure rotation, whose transpose is its inverse.
    // That turns the quads to face the camera.
    view._41 = view._42 = view._43 = 0.0f;
    D3DXMATRIX billboard;
    D3DXMatrixTranspose(&billboard, &view);
    D3DXMATRIX rotation;
    bool rotated = m_rotation.x != 0.0f || m_rotation.y != 0.0f || m_rotation.z != 0.0f;
    if (rotated)
        D3DXMatrixRotationYawPitchRoll(&rotation, m_rotation.y * DegreesToRadians, m_rotation.x * DegreesToRadians,
                                       m_rotation.z * DegreesToRadians);
    for (int index = 0; index < m_particleCount; ++index)
    {
        const KepParticle& particle = m_particles[index];
        // Unborn particles are live but still have age 0, so the age test keeps them out of the
        // picture.
        if (particle.m_live && particle.m_age > 0.0f)
            WriteQuad(particle, billboard, rotated ? &rotation : nullptr);
    }
    return m_quadCount > 0;
}

// Stopping lets living particles finish while UpdateParticle drops the unborn and ends recycling.
// Lifting the stop revives the dropped ones only in an endless effect; a limited one gets them
// back at its next Reset.
void KepParticleEmit::SetStopAtCurrentTime(bool stop)
{
    if (stop)
    {
        // The other methods take a stop time above zero as a request, so a stop at time zero is
        // recorded as none.
        m_stopTime = m_elapsed != 0.0f ? m_elapsed : -1.0f;
        return;
    }
    m_stopTime = -1.0f;
    if (m_def.m_ptDisplayUntil >= 0.0f)
        return;
    for (int index = 0; index < m_particleCount; ++index)
    {
        KepParticle& particle = m_particles[index];
        if (particle.m_live)
            continue;
        particle.m_live = 1;
        // Moves the slot on by whole lives to keep the original spacing. With a clock of 2500, a
        // life of 1000 and slot 100, three cycles give a spawn at 3100. A life of zero skips the
        // division.
        float cycles = particle.m_life > 0.0f ? std::ceil(m_elapsed / particle.m_life) : 0.0f;
        particle.m_spawnTime = ScheduleSlot(index) + particle.m_life * cycles;
        particle.m_deathTime = particle.m_spawnTime + particle.m_life;
        particle.m_age = 0.0f;
        particle.m_velocity = particle.m_initialVelocity;
        particle.m_oscOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (m_def.m_startListLoaded)
            particle.m_startVector = NextOrZero(&m_startList, true);
        particle.m_spawnPosition = m_position;
    }
}

// Turns the current velocities and leaves m_initialVelocity alone, so the effect on a particle
// lasts until its next Respawn or Reset. The speed is taken out and put back to keep its length.
void KepParticleEmit::RotateVelocities(const D3DXMATRIX& rotation)
{
    for (int index = 0; index < m_particleCount; ++index)
    {
        D3DXVECTOR3& velocity = m_particles[index].m_velocity;
        float speed = D3DXVec3Length(&velocity);
        D3DXVECTOR3 unit;
        D3DXVec3Normalize(&unit, &velocity);
        D3DXVec3TransformNormal(&velocity, &unit, &rotation);
        velocity *= speed;
    }
}

// Takes degrees, with y as yaw, x as pitch and z as roll. Calls add up, unlike SetRotation, which
// replaces an angle that is applied to the finished placement.
void KepParticleEmit::RotateByAngles(float x, float y, float z)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationYawPitchRoll(&rotation, y * DegreesToRadians, x * DegreesToRadians, z * DegreesToRadians);
    RotateVelocities(rotation);
}

void KepParticleEmit::AlignToDirection(const D3DXVECTOR3* direction)
{
    if (direction == nullptr)
        return;
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, direction);
    // This is the cross product of the up vector and the direction, the axis that carries one to
    // the other. For a direction of +X it is -Z, with an angle of 90 degrees.
    D3DXVECTOR3 axis(unit.z, 0.0f, -unit.x);
    // Straight up or down gives no axis: any horizontal one serves.
    if (D3DXVec3Length(&axis) < 1e-6f)
        axis = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    D3DXMATRIX rotation;
    // Rounding can push the y of a unit vector slightly past 1, where acos has no result, so it is
    // clamped. The turn is measured from straight up but applied to the velocities as they stand,
    // so repeated calls add up.
    D3DXMatrixRotationAxis(&rotation, &axis, std::acos(std::max(-1.0f, std::min(1.0f, unit.y))));
    RotateVelocities(rotation);
}
