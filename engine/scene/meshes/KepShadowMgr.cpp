/*
 * Renders the scene's shadow casters into one square map as seen from a light, and builds the
 * matrix that takes a world position to a texel and depth in that map. SetMode creates the two
 * targets. Each frame BeginPass then moves the light, reads the camera from the engine, computes
 * the light matrices and points the device at the map; EndPass undoes this once the casters are
 * drawn. In the fitted modes the camera frustum is clipped to the scene box and stretched towards
 * the light, and the light's projection is fitted tightly round the resulting points. The matrices
 * follow Direct3D's row-vector order, so products read left to right from world to texture.
 */
#include "engine/scene/meshes/KepShadowMgr.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepRender.h"
#include "engine/include/KepExports.h"
#include "engine/scene/textures/KepTextureHandle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// Boxes hold the maximum x, y, z first and then the minimum x, y, z; BoxPlanes and
// IntersectLineBox rely on that order. This one applies only until the first Release or
// SetSceneBox.
const float kConstructedBox[6] = { 2000.0f, 1000.0f, 2000.0f, -2000.0f, -1000.0f, -2000.0f };
const float kDefaultBox[6] = { 200.0f, 500.0f, 1500.0f, -200.0f, 0.0f, -200.0f };
const float kLightStep = 0.01f;
const float kNearDistance = 5.0f;
const float kViewDistance = 30000.0f;
const float kDegenerate = 1e-6f;
// Corners of Direct3D clip space, where z runs from 0 to 1 and not from -1. The face table in
// ComputeFocusBody indexes them in this order.
const D3DXVECTOR4 kClipCube[8] = {
    D3DXVECTOR4(-1, -1, 0, 1), D3DXVECTOR4(1, -1, 0, 1), D3DXVECTOR4(1, 1, 0, 1), D3DXVECTOR4(-1, 1, 0, 1),
    D3DXVECTOR4(-1, -1, 1, 1), D3DXVECTOR4(1, -1, 1, 1), D3DXVECTOR4(1, 1, 1, 1), D3DXVECTOR4(-1, 1, 1, 1),
};

bool DefaultKeyHeld(HWND window, int virtualKey)
{
    // GetForegroundWindow can itself return null, so a null window has to be refused first or it
    // could match.
    if (window == nullptr || GetForegroundWindow() != window)
        return false;
    return GetAsyncKeyState(virtualKey) != 0;
}

// The tolerance is 0.1% of a, but at least 0.001: near 2000 two values may differ by 2, near zero
// only by 0.001. CloseObject needs this slack because neighbouring faces compute their shared
// crossing point separately.
bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= std::max(0.001f, std::fabs(a * 0.001f));
}

bool SamePoint(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y) && NearlyEqual(a.z, b.z);
}

// A point exactly on the plane counts as inside, so clipping keeps faces that lie on the box wall.
bool Outside(const KepShadowMgr::Plane& plane, const D3DXVECTOR3& point)
{
    return D3DXVec3Dot(&plane.m_normal, &point) - plane.m_distance > 0.0f;
}

// Solves normal · (a + t * edge) = distance for t and accepts only points on the segment. For the
// plane x = 200 and an edge from x = 100 to x = 300, t = (200 - 100) / 200 = 0.5. An edge parallel
// to the plane has no single crossing and returns false.
bool Crossing(const KepShadowMgr::Plane& plane, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* out)
{
    const D3DXVECTOR3 edge = b - a;
    float t = D3DXVec3Dot(&plane.m_normal, &edge);
    if (t == 0.0f)
        return false;
    t = (plane.m_distance - D3DXVec3Dot(&plane.m_normal, &a)) / t;
    if (t < 0.0f || t > 1.0f)
        return false;
    *out = a + edge * t;
    return true;
}

// D3DXVec3TransformCoord divides by w, so the same helper serves the plain light views and the
// perspective warp.
void TransformAll(std::vector<D3DXVECTOR3>* points, const D3DXMATRIX& matrix)
{
    for (D3DXVECTOR3& point : *points)
        D3DXVec3TransformCoord(&point, &point, &matrix);
}
}

float KepShadowMgr::s_lightOffset = 0.0f;
KepShadowMgr::KeyQuery KepShadowMgr::s_keyQuery = nullptr;

KepShadowMgr* KepShadowMgr::GetInstance()
{
    static KepShadowMgr instance;
    return &instance;
}

// Null brings back DefaultKeyHeld. The query is static, as is the drift, so both outlive SetMode
// and Release.
void KepShadowMgr::SetKeyQuery(KeyQuery query)
{
    s_keyQuery = query;
}

void KepShadowMgr::ResetForTests()
{
    s_lightOffset = 0.0f;
    s_keyQuery = nullptr;
}

KepShadowMgr::KepShadowMgr()
    : m_engine(nullptr), m_render(nullptr), m_enabled(false), m_mode(0), m_mapSize(0), m_depthBias(-0.0025f),
      m_lightDirection(0.0f, -0.8f, 0.5f), m_fixedLightPosition(5.0f, 350.0f, -5.0f), m_fixedTarget(0.0f, 0.0f, 0.0f),
      m_eyePosition(0.0f, 0.0f, 0.0f), m_viewDirection(0.0f, 0.0f, 1.0f), m_colourTexture(nullptr),
      m_depthTexture(nullptr)
{
    std::copy(kConstructedBox, kConstructedBox + 6, m_sceneBox);
    memset(&m_savedViewport, 0, sizeof(m_savedViewport));
    D3DXVec3Normalize(&m_lightDirection, &m_lightDirection);
    for (D3DXMATRIX* matrix : { &m_cameraView, &m_cameraProjection, &m_inverseViewProjection, &m_lightView,
                                &m_lightProjection, &m_textureMatrix, &m_textureBias })
        D3DXMatrixIdentity(matrix);
}

void KepShadowMgr::SetEngine(IKepEngine* engine, IKepRender* render)
{
    m_engine = engine;
    m_render = render;
}

void KepShadowMgr::SetSceneBox(const float box[6])
{
    if (box != nullptr)
        std::copy(box, box + 6, m_sceneBox);
}

// Also puts the scene box back to the default. SetMode starts with this call, so a custom box must
// be set after SetMode, not before. The pointers are nulled, so a second call releases nothing.
void KepShadowMgr::Release()
{
    std::copy(kDefaultBox, kDefaultBox + 6, m_sceneBox);
    m_mode = 0;
    m_mapSize = 0;
    if (m_colourTexture != nullptr)
        m_colourTexture->Release();
    if (m_depthTexture != nullptr)
        m_depthTexture->Release();
    m_colourTexture = nullptr;
    m_depthTexture = nullptr;
    m_enabled = false;
}

// Leaves whatever it made in the members when a later step fails; SetMode then calls Release to
// drop it. m_mapSize must be set beforehand.
bool KepShadowMgr::CreateTargets()
{
    if (m_engine == nullptr)
        return false;
    // The null test is needed besides FAILED: CreateKepTexture returns 1 when it cannot make a
    // handle, and FAILED is true only for negative codes.
    if (FAILED(m_engine->CreateKepTexture(m_mapSize, m_mapSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, 0,
                                          &m_colourTexture)) ||
        m_colourTexture == nullptr)
        return false;
    // Pool 0 is D3DPOOL_DEFAULT, which Direct3D 9 requires for render targets and depth stencils.
    if (FAILED(m_engine->CreateKepTexture(m_mapSize, m_mapSize, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, 0,
                                          &m_depthTexture)) ||
        m_depthTexture == nullptr)
        return false;
    return static_cast<KepTextureHandle*>(m_colourTexture)->AcquireSurface() == 0 &&
           static_cast<KepTextureHandle*>(m_depthTexture)->AcquireSurface() == 0;
}

// Rebuilds the targets even when the mode stays the same. m_mode and m_enabled are set last, so a
// failure leaves the manager off with no textures held.
int KepShadowMgr::SetMode(int mode)
{
    Release();
    if (mode == 0)
        return 0;
    m_mapSize = MapSize;
    if (!CreateTargets())
    {
        Release();
        return 1;
    }
    BuildTextureBias();
    m_mode = mode;
    m_enabled = true;
    return 0;
}

void KepShadowMgr::BuildTextureBias()
{
    const float offset = 0.5f + 0.5f / static_cast<float>(m_mapSize);
    m_textureBias = D3DXMATRIX(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, offset, offset,
                               m_depthBias, 1.0f);
}

// Each call moves the offset by 0.01 per held key, so the drift speed follows the number of
// BeginPass calls, and holding both keys cancels out.
void KepShadowMgr::UpdateLightDirection()
{
    // The numpad drift works in every run; only the fitted modes use the direction.
    if (m_engine != nullptr)
    {
        KeyQuery held = s_keyQuery != nullptr ? s_keyQuery : &DefaultKeyHeld;
        HWND window = m_engine->GetWindowHandle();
        if (held(window, VK_NUMPAD1))
            s_lightOffset += kLightStep;
        if (held(window, VK_NUMPAD2))
            s_lightOffset -= kLightStep;
    }
    // Only x varies, so the vector cannot be zero and can be normalised. With no drift it becomes
    // about (0, -0.848, 0.530).
    const D3DXVECTOR3 direction(s_lightOffset, -0.8f, 0.5f);
    D3DXVec3Normalize(&m_lightDirection, &direction);
}

// The order matters. The camera is read before the light matrices replace it in the engine, since
// EndPass puts back the saved copies. Until SetTransform nothing on the device has changed, so the
// early returns have nothing to undo.
int KepShadowMgr::BeginPass()
{
    if (!m_enabled || m_engine == nullptr || m_render == nullptr)
        return 1;
    UpdateLightDirection();
    m_engine->GetTransform(D3DTS_VIEW, &m_cameraView);
    m_engine->GetTransform(D3DTS_PROJECTION, &m_cameraProjection);
    if (!ComputeLightMatrices(m_cameraView, m_cameraProjection))
        return 1;
    m_engine->SetTransform(D3DTS_VIEW, &m_lightView);
    m_engine->SetTransform(D3DTS_PROJECTION, &m_lightProjection);
    // Read while the earlier target is still bound, because Direct3D 9 resets the viewport to the
    // whole surface when a render target is set.
    m_render->GetViewport(&m_savedViewport);
    // Fetched in every pass and not cached, as default-pool surfaces do not survive a device
    // reset.
    IDirect3DSurface9* colour = static_cast<KepTextureHandle*>(m_colourTexture)->GetSurface();
    IDirect3DSurface9* depth = static_cast<KepTextureHandle*>(m_depthTexture)->GetSurface();
    if (FAILED(m_render->SetRenderTarget(colour, depth)))
    {
        // No casters drawn into the wrong target; the frame goes on with the camera.
        m_engine->SetTransform(D3DTS_VIEW, &m_cameraView);
        m_engine->SetTransform(D3DTS_PROJECTION, &m_cameraProjection);
        return 1;
    }
    D3DVIEWPORT9 viewport = { 0, 0, static_cast<DWORD>(m_mapSize), static_cast<DWORD>(m_mapSize), 0.0f, 1.0f };
    m_render->SetViewport(&viewport);
    // Modes other than 3 use only the depth, so colour writes are switched off for them; mode 3
    // needs its colour map.
    if (m_mode != 3)
        m_render->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // Depth 1.0 is the far plane, so texels that no caster covers stay as far from the light as
    // possible.
    if (m_render->GetDevice() != nullptr)
        m_render->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    m_render->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_render->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Takes a world position through the light's view and projection into the map. It is built
    // only on success, so after a failed pass receivers still get the previous matrix.
    m_textureMatrix = m_lightView * m_lightProjection * m_textureBias;
    return 0;
}

// Call it only after BeginPass returned 0; otherwise the saved viewport and camera may be stale.
int KepShadowMgr::EndPass()
{
    if (!m_enabled || m_engine == nullptr || m_render == nullptr)
        return 1;
    if (FAILED(m_render->RestoreRenderTarget()))
        return 1;
    // Colour channels only: the back-buffer formats (X8R8G8B8, R5G6B5) hold no alpha to write.
    if (m_mode != 3)
        m_render->SetRenderState(D3DRS_COLORWRITEENABLE,
                                 D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    m_render->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_render->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Set after the target is restored, since binding a target resets the viewport.
    m_render->SetViewport(&m_savedViewport);
    m_engine->SetTransform(D3DTS_VIEW, &m_cameraView);
    m_engine->SetTransform(D3DTS_PROJECTION, &m_cameraProjection);
    return 0;
}

// Mode 3 ignores the camera. Otherwise the eye and view direction come from the inverse view, and
// the inverse view-projection must be ready before ComputeFocusBody, which reads it from the
// member. Any mode other than 1 and 3 tries the perspective fit first.
bool KepShadowMgr::ComputeLightMatrices(const D3DXMATRIX& cameraView, const D3DXMATRIX& cameraProjection)
{
    m_cameraView = cameraView;
    m_cameraProjection = cameraProjection;
    if (m_mode == 3)
    {
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        // The light sits slightly off the vertical above its target, which keeps the line of sight
        // from running parallel to the up vector.
        D3DXMatrixLookAtLH(&m_lightView, &m_fixedLightPosition, &m_fixedTarget, &up);
        D3DXMatrixOrthoLH(&m_lightProjection, 300.0f, 300.0f, 1.0f, 5000.0f);
        return true;
    }
    D3DXMATRIX inverseView;
    if (D3DXMatrixInverse(&inverseView, nullptr, &m_cameraView) == nullptr)
        return false;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 ahead(0.0f, 0.0f, kViewDistance);
    D3DXVECTOR3 aheadWorld;
    D3DXVec3TransformCoord(&m_eyePosition, &origin, &inverseView);
    D3DXVec3TransformCoord(&aheadWorld, &ahead, &inverseView);
    const D3DXVECTOR3 view = aheadWorld - m_eyePosition;
    D3DXVec3Normalize(&m_viewDirection, &view);
    const D3DXMATRIX viewProjection = m_cameraView * m_cameraProjection;
    if (D3DXMatrixInverse(&m_inverseViewProjection, nullptr, &viewProjection) == nullptr)
        return false;
    const std::vector<D3DXVECTOR3> points = ComputeFocusBody();
    if (m_mode != 1 && PerspectiveMatrices(points))
        return true;
    // Mode 1, and mode 2 where the view runs along the light: the uniform fit.
    return UniformMatrices(points);
}

// A point is outside when normal · point exceeds the distance. For a minimum y of -100, the first
// plane has normal (0, -1, 0) and distance 100, so y = -150 gives 150 - 100 > 0 and is outside.
void KepShadowMgr::BoxPlanes(const float box[6], Plane planes[6])
{
    planes[0] = { D3DXVECTOR3(0, -1, 0), -box[4] };
    planes[1] = { D3DXVECTOR3(0, 1, 0), box[1] };
    planes[2] = { D3DXVECTOR3(-1, 0, 0), -box[3] };
    planes[3] = { D3DXVECTOR3(1, 0, 0), box[0] };
    planes[4] = { D3DXVECTOR3(0, 0, -1), -box[5] };
    planes[5] = { D3DXVECTOR3(0, 0, 1), box[2] };
}

// Returns the points the light's map has to cover: the corners of the camera frustum cut to the
// scene box, plus where the line from each corner towards the light leaves the box, so casters
// outside the view still reach the map. Points repeat, since faces share corners, which does no
// harm as only bounds are taken. The result is empty when the frustum misses the box.
std::vector<D3DXVECTOR3> KepShadowMgr::ComputeFocusBody() const
{
    D3DXVECTOR3 corners[8];
    for (int index = 0; index < 8; ++index)
    {
        D3DXVECTOR4 world;
        D3DXVec4Transform(&world, &kClipCube[index], &m_inverseViewProjection);
        const float w = world.w != 0.0f ? world.w : 1.0f;
        corners[index] = D3DXVECTOR3(world.x / w, world.y / w, world.z / w);
    }
    const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 },
                              { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 } };
    Body body;
    for (const auto& face : faces)
        body.push_back({ corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]] });
    Plane planes[6];
    BoxPlanes(m_sceneBox, planes);
    for (const Plane& plane : planes)
        ClipObjectByPlane(&body, plane);
    std::vector<D3DXVECTOR3> points;
    for (const Polygon& polygon : body)
        points.insert(points.end(), polygon.begin(), polygon.end());
    // The count is taken before hits are appended, so the loop does not extend its own results.
    const size_t count = points.size();
    const D3DXVECTOR3 towardsLight = -m_lightDirection;
    for (size_t index = 0; index < count; ++index)
    {
        D3DXVECTOR3 hit;
        if (IntersectLineBox(points[index], towardsLight, m_sceneBox, &hit))
            points.push_back(hit);
    }
    return points;
}

// Walks the edges i to j, adding the crossing point first and then j when j is inside, which keeps
// the winding. A convex polygon cut by the plane yields two crossings, the edge that CloseObject
// uses. The outputs are cleared at the start, so neither may be the input polygon.
void KepShadowMgr::ClipPolygonByPlane(const Polygon& polygon, const Plane& plane, Polygon* out, Polygon* crossings)
{
    out->clear();
    crossings->clear();
    const size_t count = polygon.size();
    if (count < 3)
        return;
    std::vector<bool> outside(count);
    for (size_t index = 0; index < count; ++index)
        outside[index] = Outside(plane, polygon[index]);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t j = (i + 1) % count;
        D3DXVECTOR3 cross;
        if (outside[i] && outside[j])
            continue;
        if (outside[i] != outside[j] && Crossing(plane, polygon[i], polygon[j], &cross))
        {
            out->push_back(cross);
            crossings->push_back(cross);
        }
        if (!outside[j])
            out->push_back(polygon[j]);
    }
}

// Drops faces wholly outside and records one crossing list per kept face, empty for uncut ones.
// The cut leaves a hole in the body, which CloseObject fills; without that face the next plane
// would miss edges.
void KepShadowMgr::ClipObjectByPlane(Body* body, const Plane& plane)
{
    Body clipped;
    std::vector<Polygon> crossingLists;
    for (const Polygon& polygon : *body)
    {
        Polygon out;
        Polygon crossings;
        ClipPolygonByPlane(polygon, plane, &out, &crossings);
        if (out.empty())
            continue;
        clipped.push_back(out);
        crossingLists.push_back(crossings);
    }
    *body = clipped;
    CloseObject(body, &crossingLists);
}

// Chains the two-point crossing edges end to end into one polygon. A box cut across its four sides
// gives four edges: the first supplies two points, the other three add one each, and the last
// point repeats the first and is dropped, leaving four. Fewer than three lists cannot enclose a
// face, so nothing is added.
void KepShadowMgr::CloseObject(Body* body, std::vector<Polygon>* crossings)
{
    if (crossings->size() < 3)
        return;
    while (!crossings->empty() && crossings->back().size() != 2)
        crossings->pop_back();
    if (crossings->size() < 3)
        return;
    Polygon closing = crossings->back();
    crossings->pop_back();
    // Each pass removes one list, so this ends after as many passes as there are lists.
    while (!crossings->empty())
    {
        for (size_t index = crossings->size(); index-- > 0;)
        {
            const Polygon& list = (*crossings)[index];
            if (list.size() != 2)
                continue;
            const bool first = SamePoint(list[0], closing.back());
            if (!first && !SamePoint(list[1], closing.back()))
                continue;
            closing.push_back(first ? list[1] : list[0]);
            // The used edge goes to the back so that the pop below removes it. The reference list
            // must not be read after this swap.
            std::swap((*crossings)[index], crossings->back());
            break;
        }
        crossings->pop_back();
    }
    closing.pop_back();
    body->push_back(closing);
}

// Clips the forward ray against six slabs and returns the point where it leaves the box, not where
// it enters. From (0, 0, 0) along (0, 1, 0) in the default box, the y slabs give 0 and 500, so the
// hit is (0, 500, 0). Returns false with hit untouched when the ray misses.
bool KepShadowMgr::IntersectLineBox(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, const float box[6],
                                    D3DXVECTOR3* hit)
{
    const float slabs[6][2] = {
        { -direction.z, point.z - box[5] }, { direction.z, box[2] - point.z },  { -direction.y, point.y - box[4] },
        { direction.y, box[1] - point.y },  { -direction.x, point.x - box[3] }, { direction.x, box[0] - point.x },
    };
    // Starting at 0 and not at a negative value rejects boxes behind the point.
    float t1 = 0.0f;
    float t2 = FLT_MAX;
    for (const auto& slab : slabs)
    {
        const float p = slab[0];
        const float q = slab[1];
        // The ray runs parallel to this face, so it misses if it starts outside and is otherwise
        // not limited by it.
        if (p == 0.0f)
        {
            if (q < 0.0f)
                return false;
            continue;
        }
        const float r = q / p;
        if (p < 0.0f)
        {
            if (r > t2)
                return false;
            t1 = std::max(t1, r);
        }
        else
        {
            if (r < t1)
                return false;
            t2 = std::min(t2, r);
        }
    }
    *hit = point + direction * t2;
    return true;
}

void KepShadowMgr::Bounds(const std::vector<D3DXVECTOR3>& points, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum)
{
    *minimum = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    *maximum = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (points.empty())
        return;
    *minimum = *maximum = points.front();
    for (const D3DXVECTOR3& point : points)
    {
        D3DXVec3Minimize(minimum, minimum, &point);
        D3DXVec3Maximize(maximum, maximum, &point);
    }
}

// Scales and shifts x and y to -1..1 and z to 0..1. For x from 100 to 300 the scale is 0.01 and
// the shift -2, so 100 becomes -1 and 300 becomes 1.
D3DXMATRIX KepShadowMgr::FitToUnitCube(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
{
    // A flat extent would divide by zero; it keeps a unit width instead.
    const float width = maximum.x - minimum.x != 0.0f ? maximum.x - minimum.x : 1.0f;
    const float height = maximum.y - minimum.y != 0.0f ? maximum.y - minimum.y : 1.0f;
    const float depth = maximum.z - minimum.z != 0.0f ? maximum.z - minimum.z : 1.0f;
    D3DXMATRIX fit;
    memset(static_cast<float*>(fit), 0, sizeof(float) * 16);
    fit._11 = 2.0f / width;
    fit._22 = 2.0f / height;
    fit._33 = 1.0f / depth;
    fit._41 = -(maximum.x + minimum.x) / width;
    fit._42 = -(maximum.y + minimum.y) / height;
    fit._43 = -minimum.z / depth;
    fit._44 = 1.0f;
    return fit;
}

// Views along the light from the camera eye, with the view direction as up, and fits an
// orthographic projection to the points. With no points the bounds are zero and the fit falls back
// to unit widths, so this still succeeds.
bool KepShadowMgr::UniformMatrices(const std::vector<D3DXVECTOR3>& points)
{
    D3DXVECTOR3 up = m_viewDirection;
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &m_lightDirection, &up);
    // Looking along the light: any up across the light serves.
    if (D3DXVec3Length(&side) < kDegenerate)
        up = std::fabs(m_lightDirection.x) < 0.9f ? D3DXVECTOR3(1.0f, 0.0f, 0.0f) : D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    const D3DXVECTOR3 at = m_eyePosition + m_lightDirection;
    D3DXMatrixLookAtLH(&m_lightView, &m_eyePosition, &at, &up);
    std::vector<D3DXVECTOR3> lightPoints = points;
    TransformAll(&lightPoints, m_lightView);
    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
    Bounds(lightPoints, &minimum, &maximum);
    m_lightProjection = FitToUnitCube(minimum, maximum);
    return true;
}

// Warps the map along the view direction to give more texels to what is near the camera. Both
// failure checks come before m_lightView is written, so UniformMatrices can take over cleanly.
bool KepShadowMgr::PerspectiveMatrices(const std::vector<D3DXVECTOR3>& points)
{
    const float cosine = D3DXVec3Dot(&m_viewDirection, &m_lightDirection);
    // Sine of the angle between view and light. Rounding can push the cosine slightly past 1, and
    // the clamp keeps the square root from returning NaN.
    const float sinG = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
    D3DXVECTOR3 side;
    D3DXVECTOR3 up;
    D3DXVec3Cross(&side, &m_lightDirection, &m_viewDirection);
    D3DXVec3Cross(&up, &side, &m_lightDirection);
    if (sinG < kDegenerate || D3DXVec3Length(&up) < kDegenerate)
        return false;
    D3DXVec3Normalize(&up, &up);

    D3DXMATRIX firstView;
    const D3DXVECTOR3 firstAt = m_eyePosition + m_lightDirection;
    // This view serves only to measure d, the depth of the body along its y axis. The final view
    // has the same axes and a shifted eye, so d holds there too.
    D3DXMatrixLookAtLH(&firstView, &m_eyePosition, &firstAt, &m_viewDirection);
    std::vector<D3DXVECTOR3> firstPoints = points;
    TransformAll(&firstPoints, firstView);
    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
    Bounds(firstPoints, &minimum, &maximum);
    const float d = std::fabs(maximum.y - minimum.y);

    // With sinG = 1 and d = 75: zn = 5, zf = 80, n = 5 + sqrt(400) = 25 and f = 100. The smaller
    // sinG gets, the larger n grows and the weaker the warp.
    const float zn = kNearDistance / sinG;
    const float zf = zn + d * sinG;
    const float n = (zn + std::sqrt(zf * zn)) / sinG;
    const float f = n + d;
    // An empty or flat body gives d = 0 and would divide by zero below.
    if (f - n == 0.0f)
        return false;
    const D3DXVECTOR3 lightEye = m_eyePosition + up * (-(n - kNearDistance));
    const D3DXVECTOR3 lightAt = lightEye + m_lightDirection;
    D3DXMatrixLookAtLH(&m_lightView, &lightEye, &lightAt, &up);
    const float a = (f + n) / (f - n);
    const float b = -2.0f * f * n / (f - n);
    // Divides by light-space y, not z, and maps y = n to -1 and y = f to 1. For n = 25 and f =
    // 100, a = 1.667 and b = -66.67, so y = 100 gives (166.67 - 66.67) / 100 = 1.
    const D3DXMATRIX perspective(1, 0, 0, 0, 0, a, 0, 1, 0, 0, 1, 0, 0, b, 0, 0);
    const D3DXMATRIX warp = m_lightView * perspective;
    std::vector<D3DXVECTOR3> warped = points;
    TransformAll(&warped, warp);
    // Measured after the warp, since the divide changes the extents in x, y and z.
    Bounds(warped, &minimum, &maximum);
    m_lightProjection = perspective * FitToUnitCube(minimum, maximum);
    return true;
}
