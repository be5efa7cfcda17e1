#pragma once

#include "client/Tennis/camera/CamMgr.h"
#include "engine/include/KepPlatform.h"

#include <memory>

class CTennisPlayer;
class IKepEngine;
class IMatch;

// The eye, target, view and projection of the match's 3D scene and of the map scenes that reuse
// the match for their view, computed once a frame in one of its modes; each mode keeps its own
// points so a switch does not lose another mode's smoothing. The owner hands the two matrices to
// the engine after Update. Map modes are in CMatchCamera_Map.cpp.
class CMatchCamera
{
public:
    enum Mode
    {
        kModeCloseFollow = 0,
        kModePlay = 2,
        kModeAnimation = 4,
        kModeOrbit = 5,
        kModeMapFollow = 6,
        kModeMapOrbit = 7,
        kModeMapOverview = 8,
        kModeCount = 9,
    };
    // The play views of mode 2, cycled by Tab.
    enum View
    {
        kViewBaseline = 0,
        kViewFollow = 1,
        kViewBroadcast = 2,
    };

    CMatchCamera(IMatch* match, IKepEngine* engine);
    ~CMatchCamera();

    // t: the caller's frame time, milliseconds in the match and the house visit, seconds from the
    // quest map and house screens.
    void Update(float t);
    int SetMode(int mode);
    void SetTownMode();
    void LeaveTownMode();
    void FollowPlayer(CTennisPlayer* player);
    // As a change of mode: the next follow restarts the mode time (the debug free camera leaving).
    void MarkModeChanged() { m_modeChanged = true; }
    bool IsModeChanged() const { return m_modeChanged; }
    void SnapToFollowTarget();
    void PlayAnimation(CTennisPlayer* subject, const char* name);
    void StopAnimation() { m_animations->Stop(); }
    bool LoadAnimations(const char* listPath) { return m_animations->LoadList(listPath); }
    void ClearAnimations() { m_animations->Clear(); }
    bool IsAnimationFinished() const { return m_animations->IsFinished(); }
    // Seconds.
    void Shake(float amplitude, float duration);
    void SetClipPlanes(float nearPlane, float farPlane);
    // 0 up, 1 down, 2 left, 3 right: the overview pans that way in its next frame.
    void SetMoveRequest(int direction);
    void CenterOnMap();
    void ResetMapOrbit();
    void RecenterMapOrbit();
    // Not normalised: the town map projects it on the ground.
    void GetViewDirection(D3DXVECTOR3* out) const;
    void GetViewForward(D3DXVECTOR3* out) const;

    const D3DXMATRIX& GetViewMatrix() const { return m_view; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_projection; }
    int GetMode() const { return m_mode; }
    int GetView() const { return m_viewIndex; }
    int GetFollowId() const { return m_followId; }
    int GetAnimationSubject() const { return m_animationSubject; }
    float GetFov() const { return m_fov; }
    float GetZoom() const { return m_zoom; }
    float GetZoomGoal() const { return m_zoomGoal; }
    bool IsShaking() const { return m_shakeActive; }
    const D3DXVECTOR3& GetShakeOffset() const { return m_shakeOffset; }
    bool IsMapScene() const { return m_mapScene; }
    const D3DXVECTOR3& GetEye() const { return m_eye[m_mode]; }
    const D3DXVECTOR3& GetTarget() const { return m_target[m_mode]; }
    const D3DXVECTOR3& GetAnchor() const { return m_anchor[m_mode]; }
    const D3DXVECTOR3& GetTrackingPoint() const { return m_trackingPoint; }
    float GetMapCentreX() const { return m_mapCentreX; }
    float GetMapCentreZ() const { return m_mapCentreZ; }
    // How often the shared frustum was rebuilt: only frames that changed the projection or mode.
    int GetFrustumBuilds() const { return m_frustumBuilds; }
    CamMgr* GetAnimations() const { return m_animations.get(); }

private:
    CMatchCamera(const CMatchCamera&) = delete;
    CMatchCamera& operator=(const CMatchCamera&) = delete;

    void ChangeMode(int mode);
    // The followed player faced +z when last followed: the play views sit at the -z end.
    bool Faces() const;
    D3DXVECTOR3 FollowedPosition(bool* found) const;
    void Compose(bool computedUp);
    void ComposeFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, bool computedUp);
    void UpdateUpVector(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
    void UpdateShake(float seconds);
    void UpdatePlay(float seconds);
    void UpdateFraming(float seconds);
    void UpdateBaselineView(float seconds);
    void UpdateFollowView(float seconds);
    void UpdateBroadcastView(float seconds);
    void UpdateCloseFollow();
    void UpdateAnimation(float seconds);
    void UpdateOrbit(float t);
    void HandleOrbitInput(float t);
    void UpdateOrbitPose();
    // Map modes (CMatchCamera_Map.cpp).
    void UpdateMapFollow(float seconds);
    void UpdateMapOrbit(float t);
    void HandleMapOrbitInput(float t);
    void RotateMapOrbit(float candidateYaw, float candidatePitch, float mouseX);
    void UpdateMapOrbitPose(float t);
    void UpdateMapOverview(float t);
    void PlaceOnMapCharacter();

    IMatch* m_match;
    IKepEngine* m_engine;
    int m_mode = 0;
    int m_viewIndex = kViewBroadcast;
    int m_animationSubject = -1;
    int m_followId = -1;
    D3DXVECTOR3 m_defaultEyeOffset{ 0, 60, -125 };
    float m_targetLift = 25.0f;
    float m_aspect = 4.0f / 3.0f;
    D3DXVECTOR3 m_up{ 0, 1, 0 };
    D3DXVECTOR3 m_facing{ 0, 0, 1 };
    D3DXVECTOR3 m_target[kModeCount];
    float m_orbitPitch = -30.0f;
    float m_orbitDistance = 50.0f;
    float m_orbitYaw = 0.0f;
    float m_orbitHeight = 0.0f;
    float m_near = 5.0f;
    float m_far = 3000.0f;
    float m_mapCentreX = 0.0f;
    float m_mapCentreZ = 0.0f;
    D3DXVECTOR3 m_previousAnchor[kModeCount];
    D3DXVECTOR3 m_anchor[kModeCount];
    D3DXVECTOR3 m_eye[kModeCount];
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    float m_zoom = 0.0f;
    float m_zoomGoal = 0.0f;
    float m_fov = 60.0f;
    bool m_shakeActive = false;
    float m_shakeAmplitude = 0.0f;
    float m_shakeDuration = 0.0f;
    float m_shakeElapsed = 0.0f;
    float m_shakeStepTimer = 0.0f;
    D3DXVECTOR3 m_shakeOffset{ 0, 0, 0 };
    float m_closeFollowLift = 20.0f;
    D3DXVECTOR3 m_closeFollowOffset{ 30, 30, 80 };
    std::unique_ptr<CamMgr> m_animations;
    bool m_mapScene = false;
    bool m_dirty = true;
    D3DXVECTOR3 m_smoothedTarget{ 0, 0, 0 };
    D3DXVECTOR3 m_previousTarget{ 0, 0, 0 };
    D3DXVECTOR3 m_trackingPoint{ 0, 0, 0 };
    float m_modeTime = 0.0f;
    bool m_modeChanged = true;
    bool m_moveRequests[4] = {};
    int m_frustumBuilds = 0;
};
