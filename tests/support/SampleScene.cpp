/*
 * Sets up a court, a ball and a character in a real engine and draws them frame by frame for pixel
 * checks. Open places the objects, starts the motion, sets the shadow mode and the camera, and
 * must succeed before DrawFrame or Project is used. The engine's shadow callback has no context
 * argument, so it finds the scene through a static pointer. Close detaches the callback and
 * releases the objects; it also runs at the start of Open and in the destructor.
 */
#include "SampleScene.h"

#include "IKepEngine.h"
#include "IKepObject.h"
#include "SurfacePixels.h"

#include <cstring>

namespace
{
const float kScale = 100.0f;
const char kCourt[] = "Res/Stage/Court00/Court00.Dat";
const char kBall[] = "Res/Object/Ball/Item_Ball01.dat";
const char kCharacter[] = "Res/Char/Char00/Char00.Dat";
// Inside the fixed light's 300 x 300 map around the origin, clear of the net.
const D3DXVECTOR3 kCharacterPosition(0.0f, 0.0f, -110.0f);

int FindAnimation(IKepObject* object, const std::string& name)
{
    int count = 0;
    object->GetAnimationCount(&count);
    for (int index = 0; index < count; ++index)
    {
        char found[128] = {};
        // Names are compared without regard to case, and an animation whose name cannot be read is
        // passed over.
        if (object->GetAnimationName(index, found, sizeof(found)) == 0 && _stricmp(found, name.c_str()) == 0)
            return index;
    }
    return -1;
}
}

SampleScene* SampleScene::s_current = nullptr;

SampleScene::~SampleScene()
{
    Close();
}

IKepObject* SampleScene::Place(const char* path, const D3DXVECTOR3& position)
{
    IKepObject* object = nullptr;
    // The scene keeps the object made here and releases it in Close.
    if (!m_engine->CreateKepObject(path, &object))
    {
        m_error = std::string("cannot make an object of ") + path;
        return nullptr;
    }
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMatrixScaling(&scale, kScale, kScale, kScale);
    D3DXMatrixTranslation(&move, position.x, position.y, position.z);
    // With row vectors the left matrix acts first, so the mesh is scaled and then moved. The other
    // order would scale the position too, putting an offset of 70 at 7000.
    const D3DXMATRIX world = scale * move;
    object->SetWorldMatrix(&world);
    return object;
}

bool SampleScene::SetCamera()
{
    const D3DXVECTOR3 eye(150.0f, 300.0f, -600.0f);
    const D3DXVECTOR3 at = kCharacterPosition + D3DXVECTOR3(0.0f, 60.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_view, &eye, &at, &up);
    const int width = m_engine->GetScreenWidth();
    const int height = m_engine->GetScreenHeight();
    // A screen height of zero would divide by zero, so a 4:3 aspect stands in.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 4.0f / 3.0f;
    D3DXMatrixPerspectiveFovLH(&m_projection, 0.8f, aspect, 10.0f, 10000.0f);
    return m_engine->SetTransform(D3DTS_VIEW, &m_view) == 0 && m_engine->SetTransform(D3DTS_PROJECTION, &m_projection) == 0;
}

bool SampleScene::Open(IKepEngine* engine, const Options& options)
{
    // Releases what an earlier Open left behind, including one that failed halfway, since the
    // error returns below do no clean-up themselves.
    Close();
    m_engine = engine;
    m_options = options;
    m_court = Place(kCourt, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Each object is placed only if the one before succeeded. A null character therefore stands
    // for a failure of any of the three, and the error names the one that failed.
    m_ball = m_court != nullptr ? Place(kBall, kCharacterPosition + D3DXVECTOR3(70.0f, 120.0f, -40.0f)) : nullptr;
    m_character = m_ball != nullptr ? Place(kCharacter, kCharacterPosition) : nullptr;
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
    // Mode 0 skips the receiver, so a scene without shadows does not depend on the court being
    // able to receive them.
    if (options.shadowMode != 0 && m_court->SetShadowReceiver(true) != 0)
    {
        m_error = "the court cannot receive shadows (no pixel shaders)";
        return false;
    }
    // Set before the callback is installed, so the callback has a scene to draw from its first
    // call.
    s_current = this;
    m_engine->SetShadowCasterCallback(&SampleScene::CastShadows);
    if (!SetCamera())
    {
        m_error = "the camera cannot be set";
        return false;
    }
    return true;
}

void SampleScene::Close()
{
    if (m_engine != nullptr)
    {
        // The callback is detached before the objects it draws are released.
        m_engine->SetShadowCasterCallback(nullptr);
        m_engine->SetShadowMode(0);
    }
    for (IKepObject** object : { &m_character, &m_ball, &m_court })
    {
        if (*object != nullptr)
            (*object)->Release();
        *object = nullptr;
    }
    // Another scene may have taken the static since, and its pointer must stay.
    if (s_current == this)
        s_current = nullptr;
    m_engine = nullptr;
}

void SampleScene::CastShadows()
{
    // Drawn without textures, as the shadow map needs only the shape. This does not look at
    // drawCharacter, which is how a hidden character still casts.
    if (s_current != nullptr && s_current->m_character != nullptr && s_current->m_options.characterCasts)
        s_current->m_character->RenderUntextured();
}

bool SampleScene::DrawFrame(float seconds)
{
    if (m_engine == nullptr || m_character == nullptr)
        return false;
    // The poses advance before BeginFrame, whose shadow pass draws the character; updating later
    // would leave the shadow one frame behind the figure.
    for (IKepObject* object : { m_court, m_ball, m_character })
        object->Update(seconds);
    // The pass before the frame draws the casters with the light's matrices; the camera comes back after it.
    if (m_engine->BeginFrame() != 0)
        return false;
    m_engine->Clear(ClearColour);
    m_court->Render();
    m_ball->Render();
    if (m_options.drawCharacter)
        m_character->Render();
    // Comes after the opaque parts so that translucent surfaces blend over what is already in the
    // back buffer.
    m_court->RenderTranslucent();
    m_engine->EndFrame();
    return true;
}

std::vector<D3DCOLOR> SampleScene::ReadPixels(UINT* width) const
{
    *width = 0;
    if (m_engine == nullptr || m_engine->GetDevice() == nullptr)
        return {};
    return ReadBackBuffer(m_engine->GetDevice(), width);
}

D3DXVECTOR3 SampleScene::CharacterPosition()
{
    return kCharacterPosition;
}

POINT SampleScene::Project(const D3DXVECTOR3& world) const
{
    // Uses the matrices stored by SetCamera, so a successful Open must come first.
    const D3DXMATRIX viewProjection = m_view * m_projection;
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    const float width = static_cast<float>(m_engine->GetScreenWidth());
    const float height = static_cast<float>(m_engine->GetScreenHeight());
    POINT point;
    // Maps -1 to 1 onto the screen: 0 lands at 400 on a width of 800. The y line is flipped
    // because screen rows grow downwards, so 1 lands on row 0.
    point.x = static_cast<LONG>((clip.x * 0.5f + 0.5f) * width);
    point.y = static_cast<LONG>((0.5f - clip.y * 0.5f) * height);
    return point;
}
