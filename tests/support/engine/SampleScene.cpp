/*
 * Sets up a fixed scene of court, ball and animated character on a given engine, with optional
 * particles, hit effect, trail, lens flare and collision mesh, and draws it one time step at a
 * time. Open builds the parts in order and stops at the first failure with a message in m_error;
 * what was made by then stays until Close. DrawFrame moves time on, updates the parts and draws
 * them, opaque ones first. The engine's shadow callback reaches the open scene through s_current.
 * Close gives everything back through the engine, which must therefore outlive the scene or its
 * last Close.
 */
#include "tests/support/engine/SampleScene.h"

#include "client/camera/CLensFlare.h"
#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepEffTrailObj.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepParticleMgr.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/platform/SurfacePixels.h"

#include <cmath>
#include <cstring>

namespace
{
// Scene units per metre. Place multiplies it by a model's own unit scale, so the character is
// scaled by 100 * 0.1 = 10 and the ball's radius of 1.08 becomes 3.3.
const float kScale = 100.0f;
const char kCourt[] = "Res/Stage/Court00/Court00.Dat";
const char kBall[] = "Res/Object/Ball/Item_Ball01.dat";
// The ball is in the match's units (radius 1.08); the viewer shows it as a 0.033 m ball in metres.
const float kBallScale = 0.033f / 1.08f;
const char kCharacter[] = "Res/Char/Char00/Char00.Dat";
// The character is in the match's units, a tenth of a metre each.
const float kCharacterScale = 0.1f;
// Inside the fixed light's 300 x 300 map around the origin, clear of the net.
const D3DXVECTOR3 kCharacterPosition(0.0f, 0.0f, -110.0f);
// Works out to (70, 120, -150). It must stay below kCharacterPosition, as constants of one file
// are initialised in the order they are defined.
const D3DXVECTOR3 kBallPosition = kCharacterPosition + D3DXVECTOR3(70.0f, 120.0f, -40.0f);
const char kParticleScene[] = "Res/Effect/Particle/Scene_Sample.ini";
const char kHitEffect[] = "Res/Effect/EftA/EF_Hit_A.eft";
const char kTrailTexture[] = "Res/Effect/EftA/EF_RacketTail00";
const char kCollisionMesh[] = "Res/Stage/Court00/Court00_Col.Dat";
// The dust left and right of the character, the smoke ring and the burst further back, all in view.
const D3DXVECTOR3 kDustPositions[3] = { D3DXVECTOR3(150.0f, 10.0f, -50.0f), D3DXVECTOR3(-200.0f, 20.0f, -50.0f),
                                        D3DXVECTOR3(-150.0f, 10.0f, -250.0f) };
const D3DXVECTOR3 kSmokePosition(-300.0f, 50.0f, 200.0f);
const D3DXVECTOR3 kBurstPosition(250.0f, 100.0f, 150.0f);
// Low over the far end of the court, in the upper left of the picture.
const D3DXVECTOR3 kSunPosition(-510.0f, 130.0f, 385.0f);
// The hit plays again before its 0.4 seconds are over, so every frame shows it.
const float kHitPeriod = 0.3f;
const float kHitScale = 30.0f;
// The swinging edge: from the shoulder out, sweeping in front of the character.
const D3DXVECTOR3 kSwingPivot = kCharacterPosition + D3DXVECTOR3(0.0f, 110.0f, 0.0f);
const float kSwingInner = 30.0f;
const float kSwingOuter = 100.0f;
const float kSwingRate = 5.0f;
// Radians to either side, about 80 degrees. With kSwingRate 5 a full swing there and back takes 2
// pi / 5, about 1.26 seconds.
const float kSwingAngle = 1.4f;
const float kTrailLength = 600.0f;

// Returns the index of the first animation whose name matches without regard to case, or -1 if
// none does.
int FindAnimation(IKepObject* object, const std::string& name)
{
    int count = 0;
    object->GetAnimationCount(&count);
    for (int index = 0; index < count; ++index)
    {
        // Cleared for each index, so a name from the round before cannot match again.
        char found[128] = {};
        if (object->GetAnimationName(index, found, sizeof(found)) == 0 && _stricmp(found, name.c_str()) == 0)
            return index;
    }
    return -1;
}
}

// The shadow callback is a static method with no argument to carry a scene, so the scene opened
// last is kept here. Two open scenes on one engine would share this one slot.
SampleScene* SampleScene::s_current = nullptr;

SampleScene::SampleScene() = default;

SampleScene::~SampleScene()
{
    Close();
}

// Returns false and leaves the engine's key alone when the file, its Default section or the
// DataKey value is missing. Call it before an Open with particles, whose loading error points to
// an unset key.
bool SampleScene::TakeDataKey()
{
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    if (!config || !config->SelectSection("Default") || config->FindValue("DataKey") == nullptr)
        return false;
    KepSetDataKey(config->FindValue("DataKey"));
    return true;
}

// Makes an object and sets it in the world; the caller owns it, and Close releases the three made
// by Open.
IKepObject* SampleScene::Place(const char* path, const D3DXVECTOR3& position, float unitScale)
{
    IKepObject* object = nullptr;
    if (!m_engine->CreateKepObject(path, &object))
    {
        m_error = std::string("cannot make an object of ") + path;
        return nullptr;
    }
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMatrixScaling(&scale, kScale * unitScale, kScale * unitScale, kScale * unitScale);
    D3DXMatrixTranslation(&move, position.x, position.y, position.z);
    // Vectors are rows here, so the scale applies first and position stays in scene units. In the
    // other order the character's z of -110 would be scaled by 10 to -1100.
    const D3DXMATRIX world = scale * move;
    object->SetWorldMatrix(&world);
    return object;
}

// The matrices are also kept in members, because the flare, EndFrame and Project need them later.
bool SampleScene::SetCamera()
{
    const D3DXVECTOR3 eye(150.0f, 300.0f, -600.0f);
    const D3DXVECTOR3 at = kCharacterPosition + D3DXVECTOR3(0.0f, 60.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_view, &eye, &at, &up);
    const int width = m_engine->GetScreenWidth();
    const int height = m_engine->GetScreenHeight();
    // A height of 0 would divide by zero, so 4 to 3 stands in for it.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 4.0f / 3.0f;
    D3DXMatrixPerspectiveFovLH(&m_projection, 0.8f, aspect, 10.0f, 10000.0f);
    return m_engine->SetTransform(D3DTS_VIEW, &m_view) == 0 &&
           m_engine->SetTransform(D3DTS_PROJECTION, &m_projection) == 0;
}

bool SampleScene::Open(IKepEngine* engine, const Options& options)
{
    // Must come before m_engine is replaced, since the old parts are given back through the old
    // engine.
    Close();
    m_engine = engine;
    m_options = options;
    m_time = 0.0f;
    m_court = Place(kCourt, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Each object is made only if the one before it was, so m_error keeps the first failure and a
    // null m_character stands for a failure of the three.
    m_ball = m_court != nullptr ? Place(kBall, kBallPosition, kBallScale) : nullptr;
    m_character = m_ball != nullptr ? Place(kCharacter, kCharacterPosition, kCharacterScale) : nullptr;
    if (m_character == nullptr)
        return false;
    const int motion = FindAnimation(m_character, options.motion);
    if (motion < 0 || m_character->PlayAnimation(motion, 0.0f, 0) != 0)
    {
        m_error = "the character has no motion " + options.motion;
        return false;
    }
    if (m_engine->SetShadowMode(options.shadowMode) != 0)
    {
        m_error = "shadow mode " + std::to_string(options.shadowMode) + " cannot be set";
        return false;
    }
    if (options.shadowMode != 0 && m_court->SetShadowReceiver(true) != 0)
    {
        m_error = "the court cannot receive shadows (no pixel shaders)";
        return false;
    }
    // Set before the callback is installed, so that a call finds this scene.
    s_current = this;
    m_engine->SetShadowCasterCallback(&SampleScene::CastShadows);
    if (!SetCamera())
    {
        m_error = "the camera cannot be set";
        return false;
    }
    if (!OpenEffects())
        return false;
    return !options.collision || OpenCollision();
}

bool SampleScene::PlayEmitter(const char* name, const D3DXVECTOR3& position)
{
    IKepParticleMgr* particles = m_engine->GetParticleMgr();
    // An id of 0 means that no emitter was started.
    const int id = particles->PlayEmitter(name, &position, -1);
    IKepEffParticleObj* emitter = id != 0 ? particles->GetEmitterById(id) : nullptr;
    if (emitter == nullptr)
    {
        m_error = std::string("the particle scene has no free emitter ") + name;
        return false;
    }
    // The definitions are in metres.
    emitter->SetScale(kScale, kScale);
    return true;
}

bool SampleScene::OpenEffects()
{
    if (m_options.particles && !OpenParticles())
        return false;
    if (m_options.hitEffect && (m_engine->CreateKepEffect(kHitEffect, &m_hit) != 0 || m_hit == nullptr))
    {
        m_error = std::string("cannot load ") + kHitEffect;
        return false;
    }
    // Counts as a full period gone by, so the first UpdateEffects plays the hit whatever its step.
    m_sinceHit = kHitPeriod;
    if (m_options.trail && !OpenTrail())
        return false;
    return !m_options.flare || OpenFlare();
}

bool SampleScene::OpenParticles()
{
    if (m_engine->LoadParticleScene(kParticleScene) != 0)
    {
        m_error = std::string("cannot load ") + kParticleScene + " (is the data key set?)";
        return false;
    }
    // The emitter names come from the scene file, so it has to be loaded first. Court_Dust is
    // started three times, once per position.
    for (const D3DXVECTOR3& dust : kDustPositions)
    {
        if (!PlayEmitter("Court_Dust", dust))
            return false;
    }
    return PlayEmitter("Smoke_Ring", kSmokePosition) && PlayEmitter("Def_000", kBurstPosition);
}

bool SampleScene::OpenTrail()
{
    // Init reports success with 1, unlike the engine calls around it, which use 0. After a failure
    // halfway, CloseEffects releases whatever was made.
    if (m_engine->CreateKepTrail(0, &m_trail) != 0 || m_trail == nullptr || m_trail->Init(15, 2) != 1 ||
        m_engine->CreateKepTextureFromFile(kTrailTexture, 1, 1, D3DFMT_A8R8G8B8, &m_trailTexture) != 0)
    {
        m_error = std::string("cannot make the trail with ") + kTrailTexture;
        return false;
    }
    m_trail->SetMaxLength(kTrailLength);
    m_trail->SetActive(true);
    return true;
}

bool SampleScene::OpenFlare()
{
    // Stored before Create, so a flare that fails to load is still dropped by CloseEffects.
    m_flare.reset(new CLensFlare(m_engine));
    if (m_flare->Create(m_engine->GetScreenWidth(), m_engine->GetScreenHeight()) != 0)
    {
        m_error = "the lens flare's textures cannot be loaded";
        return false;
    }
    m_flare->SetLightPosition(&kSunPosition);
    return true;
}

bool SampleScene::OpenCollision()
{
    if (FAILED(m_engine->AddCollisionMesh(kCollisionMesh, &m_collisionMesh)))
    {
        m_error = std::string("cannot add the collision mesh ") + kCollisionMesh;
        return false;
    }
    m_engine->ShowCollisionMesh(true);
    return true;
}

// StopAllEffects and RemoveAllEmitters act on the whole engine, so effects a test started beside
// the scene end here as well.
void SampleScene::CloseEffects()
{
    m_flare.reset();
    if (m_trailTexture != nullptr)
        m_trailTexture->Release();
    m_trailTexture = nullptr;
    if (m_trail != nullptr)
        m_trail->Release();
    m_trail = nullptr;
    // Ends the running hit before the effect it was played from is released.
    m_engine->StopAllEffects();
    if (m_hit != nullptr)
        m_hit->Release();
    m_hit = nullptr;
    m_hitId = 0;
    m_engine->GetParticleMgr()->RemoveAllEmitters();
}

void SampleScene::CloseCollision()
{
    // Index 0 is a valid mesh; -1 marks that none is held.
    if (m_collisionMesh >= 0)
        m_engine->RemoveCollisionMesh(m_collisionMesh);
    m_collisionMesh = -1;
    m_engine->ShowCollisionMesh(false);
}

void SampleScene::Close()
{
    // Runs while the objects still exist: the callback is taken away before the character it draws
    // is released. After a Close m_engine is null, so a second one skips this.
    if (m_engine != nullptr)
    {
        CloseEffects();
        CloseCollision();
        m_engine->SetShadowCasterCallback(nullptr);
        m_engine->SetShadowMode(0);
    }
    for (IKepObject** object : { &m_character, &m_ball, &m_court })
    {
        if (*object != nullptr)
            (*object)->Release();
        *object = nullptr;
    }
    if (s_current == this)
        s_current = nullptr;
    m_engine = nullptr;
}

// Called by the engine for its shadow pass. It looks at characterCasts and not at drawCharacter,
// so a test can have the shadow without the character.
void SampleScene::CastShadows()
{
    if (s_current != nullptr && s_current->m_character != nullptr && s_current->m_options.characterCasts)
        s_current->m_character->RenderUntextured();
}

bool SampleScene::DrawFrame(float seconds)
{
    if (m_engine == nullptr || m_character == nullptr)
        return false;
    // The clock moves before the engine reads it, so the engine sees the same step as the objects:
    // 0.02 seconds advance it by 20 ms.
    if (m_options.clock != nullptr)
        m_options.clock->AdvanceMs(seconds * 1000.0f);
    m_engine->UpdateFrameTime();
    for (IKepObject* object : { m_court, m_ball, m_character })
        object->Update(seconds);
    // Time has moved on by this point even if BeginFrame then refuses the frame.
    UpdateEffects(seconds);
    // The pass before the frame draws the casters with the light's matrices; the camera comes back after it.
    if (m_engine->BeginFrame() != 0)
        return false;
    m_engine->Clear(ClearColour);
    m_court->Render();
    m_ball->Render();
    if (m_options.drawCharacter)
        m_character->Render();
    // Translucent parts follow the opaque objects, so that they blend over the ball and character
    // already drawn.
    m_court->RenderTranslucent();
    DrawEffects();
    EndFrame();
    return true;
}

void SampleScene::UpdateEffects(float seconds)
{
    m_time += seconds;
    m_sinceHit += seconds;
    // With steps of 0.125 the hit plays on the first frame and again on the third after it, at
    // 0.375. The count restarts at 0, so the excess is not carried over.
    if (m_hit != nullptr && m_sinceHit >= kHitPeriod)
    {
        m_sinceHit = 0.0f;
        // The old hit is stopped first, because PlayEffect overwrites its id.
        if (m_hitId != 0)
            m_engine->StopEffect(m_hitId);
        const D3DXVECTOR3 facing(0.0f, 0.0f, -1.0f);
        m_engine->PlayEffect(m_hit, kHitScale, &kBallPosition, &facing, nullptr, &m_hitId, 0);
    }
    if (m_trail != nullptr)
    {
        D3DXVECTOR3 inner;
        D3DXVECTOR3 outer;
        SwingEdge(m_time, &inner, &outer);
        // The trail takes milliseconds, while the objects' Update takes seconds.
        m_trail->Update(seconds * 1000.0f, &inner, &outer);
    }
    if (m_options.particles)
        m_engine->UpdateParticles();
}

void SampleScene::DrawEffects()
{
    if (m_hit != nullptr)
        m_engine->UpdateAndRenderEffects();
    if (m_trail != nullptr)
        m_trail->Render(m_trailTexture);
    if (m_options.particles)
        m_engine->RenderParticles();
    // The flare goes last, over the rest of the picture, and gets the unscaled camera.
    if (m_flare)
        m_flare->Render(&m_view, &m_projection);
}

// The engine draws the collision world in its own units, the metres of the sample meshes: for
// that draw the view carries the scene's scale, and the camera comes back after it.
void SampleScene::EndFrame()
{
    if (!m_options.collision)
    {
        m_engine->EndFrame();
        return;
    }
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, kScale, kScale, kScale);
    // The scale comes first, so a collision vertex 1 metre from the origin lands 100 scene units
    // away, where the scaled court has it.
    const D3DXMATRIX scaledView = scale * m_view;
    m_engine->SetTransform(D3DTS_VIEW, &scaledView);
    m_engine->EndFrame();
    m_engine->SetTransform(D3DTS_VIEW, &m_view);
}

std::vector<D3DCOLOR> SampleScene::ReadPixels(UINT* width) const
{
    *width = 0;
    // Without an open scene or a device the list is empty and the width 0.
    if (m_engine == nullptr || m_engine->GetDevice() == nullptr)
        return {};
    return ReadBackBuffer(m_engine->GetDevice(), width);
}

D3DXVECTOR3 SampleScene::CharacterPosition()
{
    return kCharacterPosition;
}

D3DXVECTOR3 SampleScene::HitPosition()
{
    return kBallPosition;
}

// Gives the first of the three dust positions.
D3DXVECTOR3 SampleScene::DustPosition()
{
    return kDustPositions[0];
}

D3DXVECTOR3 SampleScene::SmokePosition()
{
    return kSmokePosition;
}

D3DXVECTOR3 SampleScene::BurstPosition()
{
    return kBurstPosition;
}

D3DXVECTOR3 SampleScene::SunPosition()
{
    return kSunPosition;
}

// Gives both ends of the trail's edge at a time. At 0 seconds the angle is 0 and the edge points
// along -z, from (0, 110, -140) to (0, 130, -210); the outer end is lifted by 20.
void SampleScene::SwingEdge(float seconds, D3DXVECTOR3* inner, D3DXVECTOR3* outer)
{
    const float angle = kSwingAngle * std::sin(seconds * kSwingRate);
    const D3DXVECTOR3 out(std::sin(angle), 0.0f, -std::cos(angle));
    *inner = kSwingPivot + out * kSwingInner;
    *outer = kSwingPivot + out * kSwingOuter + D3DXVECTOR3(0.0f, 20.0f, 0.0f);
}

// Gives the pixel where a world point appears; the scene must be open and the point in front of
// the camera.
POINT SampleScene::Project(const D3DXVECTOR3& world) const
{
    const D3DXMATRIX viewProjection = m_view * m_projection;
    D3DXVECTOR3 clip;
    // Divides by w, so x and y run from -1 to 1 across the view. On an 800 by 600 screen (0, 0)
    // becomes pixel (400, 300), and y is flipped because pixels count downwards.
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    const float width = static_cast<float>(m_engine->GetScreenWidth());
    const float height = static_cast<float>(m_engine->GetScreenHeight());
    POINT point;
    point.x = static_cast<LONG>((clip.x * 0.5f + 0.5f) * width);
    point.y = static_cast<LONG>((0.5f - clip.y * 0.5f) * height);
    return point;
}
