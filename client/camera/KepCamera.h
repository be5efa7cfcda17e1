#pragma once

#include "engine/include/IKepCamera.h"

#include <vector>

// What the caller feeds the camera each frame; Update rewrites the elapsed time in place.
struct KepCameraInput
{
    float elapsed;      // milliseconds on entry, seconds (at most 1) afterwards
    D3DXVECTOR3 target; // orbit mode
    float yaw;
    float pitch;
    union
    {
        unsigned char moveFlags[4]; // free mode: forward, back, left, right
        float dollySpeed;           // orbit mode
    } motion;
    float fieldOfView;
    float aspect;
};

enum KepCameraModeType
{
    KEP_CAMERA_FREE = 0,
    KEP_CAMERA_ORBIT = 1,
};

struct KepCameraMode
{
    int type;
    float speed;
    float fieldOfView;
    float nearPlane;
    float farPlane;
    // Set and never read.
    int reserved;
    unsigned char enabled;
};

class KepCamera : public IKepCamera
{
public:
    KepCamera();
    ~KepCamera() override;

    void ClearModes() override;
    const D3DXMATRIX* SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt, const D3DXVECTOR3* up) override;
    int SetMode(int type) override;
    int Update(KepCameraInput* input, int unused1, int unused2, int unused3) override;
    int ReservedQuery(int) override { return 0; }
    void GetDirection(D3DXVECTOR3* direction) override;
    void GetEye(D3DXVECTOR3* eye) override;
    void GetLookAt(D3DXVECTOR3* lookAt) override;
    void MoveTo(const D3DXVECTOR3* position) override;
    const D3DXMATRIX* GetViewMatrix() override { return &m_view; }
    const D3DXMATRIX* GetProjectionMatrix() override { return &m_projection; }
    int ReservedQuery2(int) override { return 0; }

    const D3DXVECTOR3& GetUp() const { return m_up; }
    float GetFieldOfView() const { return m_fieldOfView; }
    // Lets tests reach the mode record a caller could have changed.
    KepCameraMode* GetSelectedMode();

    static constexpr unsigned kNoMode = ~0u;

private:
    void RecomputeUp();
    void UpdateFree(const KepCameraMode& mode, const KepCameraInput& input);
    void UpdateOrbit(const KepCameraInput& input);

    std::vector<KepCameraMode*> m_modes;
    unsigned m_selectedMode;
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_lookAt;
    D3DXVECTOR3 m_up;
    D3DXVECTOR3 m_side;
    float m_fieldOfView;
    float m_rotationDivisor;
    D3DXVECTOR3 m_movement;
    D3DXVECTOR3 m_lastTarget;
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
};

KepCamera* GetKepCamera();

// Rodrigues' rotation of a vector about a unit axis.
D3DXVECTOR3 KepRotateAboutAxis(const D3DXVECTOR3& vector, const D3DXVECTOR3& axis, float angle);
