#pragma once

#include "client/Tennis/camera/CamBezierPath.h"

#include <memory>
#include <vector>

// One step of a camera animation: eye and target move along their paths for time seconds at a
// field of view of fov degrees.
struct CamAniStep
{
    // 1: the points are relative to the subject player, 2: to the ball's frame, else world space.
    int m_link = 0;
    float m_time = 0.0f;
    float m_fov = 0.0f;
    CamBezierPath m_eyePath;
    CamBezierPath m_targetPath;
};

// One authored camera flight: its steps in order, played once or over and over.
struct CamAnim
{
    static const int kNameSize = 128;

    char m_name[kNameSize] = {};
    std::vector<std::unique_ptr<CamAniStep>> m_steps;
    bool m_cycle = false;
};
