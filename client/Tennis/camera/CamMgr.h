#pragma once

#include "client/Tennis/camera/CamAnim.h"
#include "engine/include/KepPlatform.h"

#include <map>
#include <memory>
#include <string>

// The match's camera flights by name (Res/Script/Cam/CamAnimList.xml and the animation files it
// lists), one of them playing at a time.
class CamMgr
{
public:
    CamMgr();
    ~CamMgr();

    // Loads every animation the list names; false at the first bad entry, keeping those before it.
    bool LoadList(const char* listPath);
    // One animation file (read as its encrypted ".set" form); null when it cannot be opened.
    static std::unique_ptr<CamAnim> LoadAnimFile(const char* path);

    // False, and the current animation unchanged, when no animation has that name.
    bool Play(const char* name);
    // Moves the current animation on by seconds and writes eye, target and fov; either frame may
    // be null. Nothing when no animation plays.
    void Update(float seconds, const D3DXMATRIX* subjectFrame, const D3DXMATRIX* ballFrame, D3DXVECTOR3* eyeOut,
                D3DXVECTOR3* targetOut, float* fovOut);
    bool IsFinished() const { return m_current == nullptr; }
    void Stop();
    // Ends the running animation, then deletes every animation.
    void Clear();

    const CamAnim* Find(const char* name) const;
    int GetAnimationCount() const { return static_cast<int>(m_animations.size()); }
    int GetStepIndex() const { return m_stepIndex; }
    float GetStepTime() const { return m_stepTime; }

private:
    CamMgr(const CamMgr&) = delete;
    CamMgr& operator=(const CamMgr&) = delete;

    void NextStep(const CamAniStep& ended);

    std::map<std::string, std::unique_ptr<CamAnim>> m_animations;
    const CamAnim* m_current = nullptr;
    int m_stepIndex = 0;
    float m_stepTime = 0.0f;
};
