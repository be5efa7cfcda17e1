#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CShotRecord.h"

// The viewer's demonstration rally on the match's ball: a serve, a stroke, a lob, a smash and a
// cobra, one every kDemoShotFrames frames from kDemoFirstFrame, each hit from where the ball is
// (never below racket height) toward a point of the other half (header only).
struct DemoShot
{
    int shotType;
    D3DXVECTOR3 target;
    float curve;
    int chargeLevel;
};

const DemoShot kDemoShots[] = {
    { 7, D3DXVECTOR3(15.0f, 0.0f, 47.0f), 0.0f, 1 },   { 0, D3DXVECTOR3(-25.0f, 0.0f, -90.0f), 0.0f, 0 },
    { 2, D3DXVECTOR3(10.0f, 0.0f, 95.0f), 0.0f, 1 },   { 3, D3DXVECTOR3(-30.0f, 0.0f, -70.0f), 0.0f, 2 },
    { 12, D3DXVECTOR3(20.0f, 0.0f, 100.0f), 8.0f, 2 },
};
constexpr int kDemoShotCount = static_cast<int>(sizeof(kDemoShots) / sizeof(kDemoShots[0]));
constexpr int kDemoFirstFrame = 15;
constexpr int kDemoShotFrames = 40;
// Where the serve is tossed: behind the near baseline, left of the centre mark.
const D3DXVECTOR3 kDemoServePoint(-20.0f, 28.0f, -118.0f);

// The demo's shot of this frame, or -1 when none is hit in it.
inline int DemoShotAt(int frame)
{
    if (frame < kDemoFirstFrame || (frame - kDemoFirstFrame) % kDemoShotFrames != 0)
        return -1;
    const int index = (frame - kDemoFirstFrame) / kDemoShotFrames;
    return index < kDemoShotCount ? index : -1;
}

// Queues the shot due at this frame on the match's ball, which applies it in its next update;
// false when none is due or the match has no ball.
inline bool QueueDemoShot(TennisGameMgr* match, int frame)
{
    const int index = DemoShotAt(frame);
    CTennisBall* ball = match->GetBall(0);
    if (index < 0 || ball == nullptr)
        return false;
    const DemoShot& demo = kDemoShots[index];
    D3DXVECTOR3 start = index == 0 ? kDemoServePoint : ball->GetPosition();
    if (start.y < 10.0f)
        start.y = 10.0f;
    if (index == 0)
        ball->SetPosition(start);
    CShotRecord shot;
    shot.m_start = start;
    shot.m_displacement = demo.target - start;
    shot.m_displacement.y = 0.0f;
    shot.m_curve = demo.curve;
    shot.m_shotType = demo.shotType;
    shot.m_hitRow = 1;
    shot.m_chargeLevel = demo.chargeLevel;
    // Due at once whatever the ball's segment: it flies from the start of segment 0.
    ball->QueueShot(0.0f, 0, &shot, true);
    return true;
}
