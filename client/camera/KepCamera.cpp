/*
 * Keeps an eye point and a look-at point and derives the view and projection matrices from them.
 * SetMode installs the one mode record that Update needs; Update then scales the time, lets the
 * free or the orbit handler move the two points, and rebuilds the up vector and both matrices. The
 * input's motion union is read as flags in free mode and as a speed in orbit mode, so the caller
 * must fill the member that fits the mode.
 */
#include "client/camera/KepCamera.h"

#include <cmath>
#include <new>

namespace
{
const float kPi = 3.14159265358979f;
const D3DXVECTOR3 kWorldUp(0.0f, 1.0f, 0.0f);

D3DXVECTOR3 Normalized(const D3DXVECTOR3& vector)
{
    D3DXVECTOR3 result;
    D3DXVec3Normalize(&result, &vector);
    return result;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& first, const D3DXVECTOR3& second)
{
    D3DXVECTOR3 result;
    D3DXVec3Cross(&result, &first, &second);
    return result;
}

KepCamera g_camera;
}

KepCamera* GetKepCamera()
{
    return &g_camera;
}

// The axis must have unit length, or the result is scaled as well. A quarter turn of (0, 0, 1)
// about (0, 1, 0) gives (1, 0, 0), so positive yaw turns the view from +z towards +x.
D3DXVECTOR3 KepRotateAboutAxis(const D3DXVECTOR3& v, const D3DXVECTOR3& axis, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;
    return D3DXVECTOR3((c + t * x * x) * v.x + (t * x * y - s * z) * v.y + (t * x * z + s * y) * v.z,
                       (t * x * y + s * z) * v.x + (c + t * y * y) * v.y + (t * y * z - s * x) * v.z,
                       (t * x * z - s * y) * v.x + (t * y * z + s * x) * v.y + (c + t * z * z) * v.z);
}

KepCamera::KepCamera()
    : m_selectedMode(kNoMode), m_eye(0.0f, 42.1f, -68.0f), m_lookAt(0.0f, 42.0f, -67.0f), m_up(0.0f, 1.0f, 0.0f),
      m_side(0.0f, 0.0f, 0.0f), m_fieldOfView(kPi / 3.0f), m_rotationDivisor(500.0f), m_movement(0.0f, 0.0f, 0.0f),
      m_lastTarget(0.0f, 0.0f, 0.0f)
{
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
}

KepCamera::~KepCamera()
{
    ClearModes();
}

void KepCamera::ClearModes()
{
    for (KepCameraMode* mode : m_modes)
        delete mode;
    m_modes.clear();
    // The index kNoMode lies past the end of the list, so GetSelectedMode returns null until
    // SetMode succeeds.
    m_selectedMode = kNoMode;
}

KepCameraMode* KepCamera::GetSelectedMode()
{
    return m_selectedMode < m_modes.size() ? m_modes[m_selectedMode] : nullptr;
}

// The double cross product yields the part of world up that is perpendicular to the view:
// direction (0, 0, 1) gives (0, 1, 0). A direction parallel to world up gives a zero vector. The
// length is left as it falls out, since the look-at matrix normalises it.
void KepCamera::RecomputeUp()
{
    D3DXVECTOR3 direction = m_lookAt - m_eye;
    m_up = Cross(Cross(direction, kWorldUp), direction);
}

const D3DXMATRIX* KepCamera::SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt, const D3DXVECTOR3* up)
{
    if (eye == nullptr || lookAt == nullptr || up == nullptr)
        return &m_view;
    m_eye = *eye;
    m_lookAt = *lookAt;
    RecomputeUp();
    // The matrix takes the caller's up vector, while m_up holds the recomputed one that the next
    // Update works with.
    D3DXMatrixLookAtLH(&m_view, &m_eye, &m_lookAt, up);
    return &m_view;
}

int KepCamera::SetMode(int type)
{
    ClearModes();
    KepCameraMode* mode = new (std::nothrow) KepCameraMode{ type, 40.0f, kPi / 4.0f, 1.0f, 10000.0f, 0, 1 };
    if (mode == nullptr)
        return 1;
    m_modes.push_back(mode);
    m_fieldOfView = mode->fieldOfView;
    RecomputeUp();
    D3DXMatrixLookAtLH(&m_view, &m_eye, &m_lookAt, &m_up);
    // This 4:3 projection lasts until the first Update, which builds its own from the field of
    // view and aspect of the input.
    D3DXMatrixPerspectiveFovLH(&m_projection, m_fieldOfView, 4.0f / 3.0f, mode->nearPlane, mode->farPlane);
    m_selectedMode = 0;
    return 0;
}

int KepCamera::Update(KepCameraInput* input, int, int, int)
{
    if (input == nullptr)
        return 1;
    // The input is changed even when no mode is set, so the caller must write the milliseconds
    // anew for each call: 16 becomes 0.016. The cap limits what a long stall can do, for example
    // to 40 units of movement at speed 40.
    input->elapsed /= 1000.0f;
    if (input->elapsed > 1.0f)
        input->elapsed = 1.0f;
    KepCameraMode* mode = GetSelectedMode();
    if (mode == nullptr || (mode->type != KEP_CAMERA_FREE && mode->type != KEP_CAMERA_ORBIT))
        return 1;

    // Forward cross up points to the left here: (0, 0, 1) with (0, 1, 0) gives (-1, 0, 0). That is
    // why the left flag adds m_side and the right flag subtracts it.
    m_side = Normalized(Cross(m_lookAt - m_eye, m_up));
    if (mode->type == KEP_CAMERA_FREE)
        UpdateFree(*mode, *input);
    else
        UpdateOrbit(*input);

    // UpdateFree adds to m_movement, so without this reset each frame would repeat the steps of
    // the earlier ones.
    m_movement = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    RecomputeUp();
    D3DXMatrixLookAtLH(&m_view, &m_eye, &m_lookAt, &m_up);
    D3DXMatrixPerspectiveFovLH(&m_projection, input->fieldOfView, input->aspect, mode->nearPlane, mode->farPlane);
    return 0;
}

void KepCamera::UpdateFree(const KepCameraMode& mode, const KepCameraInput& input)
{
    // With the divisor 500 an input of 250 turns the view by 0.5 radians. Orbit mode takes its
    // angles undivided.
    float pitch = input.pitch / m_rotationDivisor;
    float yaw = input.yaw / m_rotationDivisor;
    if (pitch != 0.0f)
        m_lookAt = m_eye + KepRotateAboutAxis(m_lookAt - m_eye, m_side, -pitch);
    if (yaw != 0.0f)
        m_lookAt = m_eye + KepRotateAboutAxis(m_lookAt - m_eye, kWorldUp, yaw);

    float step = mode.speed * input.elapsed;
    D3DXVECTOR3 forward = Normalized(m_lookAt - m_eye);
    const unsigned char* flags = input.motion.moveFlags;
    if (flags[0])
        m_movement += forward * step;
    if (flags[1])
        m_movement -= forward * step;
    if (flags[2])
        m_movement += m_side * step;
    if (flags[3])
        m_movement -= m_side * step;
    if (flags[0] || flags[1] || flags[2] || flags[3])
    {
        // Both points shift by the same amount, which moves the camera without turning it.
        // Opposite flags cancel out.
        m_eye += m_movement;
        m_lookAt += m_movement;
    }
}

void KepCamera::UpdateOrbit(const KepCameraInput& input)
{
    // Offsets from the previous target are turned and then added to the new one, so the camera
    // follows the target. With no turn, a target going from (0, 0, 0) to (10, 0, 0) moves the eye
    // by 10 in x.
    D3DXVECTOR3 lookAtOffset = m_lookAt - m_lastTarget;
    D3DXVECTOR3 eyeOffset = m_eye - m_lastTarget;
    if (input.yaw != 0.0f)
    {
        lookAtOffset = KepRotateAboutAxis(lookAtOffset, kWorldUp, input.yaw);
        eyeOffset = KepRotateAboutAxis(eyeOffset, kWorldUp, input.yaw);
    }
    if (input.pitch != 0.0f)
    {
        lookAtOffset = KepRotateAboutAxis(lookAtOffset, m_side, input.pitch);
        eyeOffset = KepRotateAboutAxis(eyeOffset, m_side, input.pitch);
    }
    float dolly = input.motion.dollySpeed;
    if (dolly != 0.0f)
    {
        // Eye and look-at point move together, so their distance stays the same and only their
        // place relative to the target changes.
        D3DXVECTOR3 along = Normalized(lookAtOffset - eyeOffset) * (dolly * input.elapsed);
        lookAtOffset += along;
        eyeOffset += along;
    }
    m_lookAt = input.target + lookAtOffset;
    m_eye = input.target + eyeOffset;
    m_lastTarget = input.target;
}

void KepCamera::GetDirection(D3DXVECTOR3* direction)
{
    if (direction != nullptr)
        *direction = Normalized(m_lookAt - m_eye);
}

void KepCamera::GetEye(D3DXVECTOR3* eye)
{
    if (eye != nullptr)
        *eye = m_eye;
}

void KepCamera::GetLookAt(D3DXVECTOR3* lookAt)
{
    if (lookAt != nullptr)
        *lookAt = m_lookAt;
}

void KepCamera::MoveTo(const D3DXVECTOR3* position)
{
    if (position == nullptr)
        return;
    D3DXVECTOR3 offset = *position - m_eye;
    m_eye = *position;
    // The look-at point follows, so the direction is kept. The view matrix still shows the old
    // place until Update or SetView rebuilds it.
    m_lookAt += offset;
}
