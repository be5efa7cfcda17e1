#pragma once

#include "client/Tennis/tables/CShotRecord.h"

#include <d3dx9math.h>

#include <cstdint>

class CBallSetTable;
struct BallSetRow;

// The flight half of the match ball: the three flight segments of a shot (racket to first
// landing, first to second landing, and one rebuilt at every later landing), their Bezier
// curves, the sampled paths of the first two, their speeds and accelerations, and the path
// queries the hit planner and the AI ask. The ball owns the bounce count k and hands it in.
//
// Units: world units, y up, the net along z = 0; speeds and accelerations are in tens of world
// units, so a path length L enters the kinematics as 0.1 x L.
class CBallFlight
{
public:
    static constexpr int kPathPieces = 30;
    static constexpr int kPathPoints = kPathPieces + 1;
    // Every landing point lies at the height of the ball's centre on the ground.
    static constexpr float kRestHeight = 1.08f;
    // The movement step never lets the ball slow below this speed.
    static constexpr float kSpeedFloor = 2.0f;

    struct PathVertex
    {
        float x, y, z;
        uint32_t colour;
    };

    CBallFlight();

    // Borrowed; without a table, or without a row for a shot type, that shot flies on a zeroed row.
    void SetBallSettings(const CBallSetTable* table);

    // Segments 0 and 1 of a new shot (built with k = 0 and k = 1).
    void BuildFlight(const CShotRecord& shot);
    // Segment 2 again, from segment 1, at a landing with k of 2 or more.
    void BuildNextBounce(int k);
    // The control points of curve n by its shot type's builder, then damped for k.
    void BuildSegment(int n, int k);
    // Segment n (1 or 2) from segment n - 1: shortened by ReduceDist along the landing tangent.
    void InheritSegment(int n);
    // The start, end and current speed of segment n; answers |displacement| of segment n.
    float ComputeSegmentSpeeds(int n);
    // Lowers the inner heights by the bounce count; a curve no higher than the ground rolls.
    void DampCurve(int n, int k);

    // The point of curve n (0 to 2) at t.
    void GetCurvePoint(D3DXVECTOR3* out, int n, float t) const;
    // The first piece of path n (0 or 1) that crosses the plane z, travelling toward the sign of
    // z: the parameter of its first point and the curve point there.
    bool PointAtZ(float z, int n, float* t, D3DXVECTOR3* out) const;
    // The first piece of the falling half of path n that passes height h.
    bool PointAtHeightFalling(float h, int n, float* t, D3DXVECTOR3* out) const;
    // The path length from the ball (at ballZ) to the plane z along path n; 0 when the ball is
    // not on path 0, and path 1 from its start when the ball is not on it.
    float PathLengthToZ(int n, float ballZ, float z) const;

    // The movement step along segment n (0 to 2): the speed (floored at 2.0) and the distance
    // travelled advance by seconds; answers the segment parameter.
    float AdvanceSegment(int n, float seconds);
    // Distance travelled / path length clamped to 0..1; a path of no length (below 0.001) is
    // landed at once.
    float GetSegmentParameter(int n) const;

    // Kinematics: the speed after seconds, floored at 2.0.
    static float SpeedAfter(float speed, float accel, float seconds);
    // World units advanced in a step of seconds at the speed just set: (v s + a s^2 / 2) x 10, or,
    // where that would not move the ball forward, what the floor speed covers in it.
    static float StepDistance(float speed, float accel, float seconds);
    // Seconds to cover length world units from speed with accel, following the speed floor:
    // once the speed falls to 2.0 the rest is covered at 2.0 (the step's limit for short frames;
    // a slowing ball's frames at the floor cover a little less).
    static float TimeToCover(float speed, float accel, float length);
    // max((steps - k) / steps, 0.1).
    static float GetBounceHeightScale(int k, int steps);

    // A reset round carries no unstable effect over to the next return.
    void ClearUnstableEffect() { m_segments[0].m_unstableEffect = 0; }

    const CShotRecord& GetSegment(int n) const { return m_segments[Clamp(n)]; }
    const D3DXVECTOR3* GetCurve(int n) const { return m_curves[Clamp(n)]; }
    // Paths 0 and 1 are sampled; 2 is segment 2's straight distance.
    float GetPathLength(int n) const { return m_pathLengths[Clamp(n)]; }
    int GetPathPointCount(int n) const { return n == 0 || n == 1 ? m_pathPointCounts[n] : 0; }
    const PathVertex* GetPathLines(int n) const { return m_pathLines[n == 1 ? 1 : 0]; }
    const PathVertex* GetControlPolygon(int n) const { return m_polygonLines[n == 1 ? 1 : 0]; }
    float GetStartSpeed(int n) const { return m_speeds[Clamp(n)].start; }
    float GetEndSpeed(int n) const { return m_speeds[Clamp(n)].end; }
    float GetCurrentSpeed(int n) const { return m_speeds[Clamp(n)].current; }
    float GetAccel(int n) const { return m_accels[Clamp(n)]; }
    float GetTravelled(int n) const { return m_travelled[Clamp(n)]; }

private:
    struct Speeds
    {
        float start;
        float end;
        float current;
    };

    static int Clamp(int n) { return n < 0 ? 0 : (n > 2 ? 2 : n); }
    const BallSetRow& RowFor(int shotType) const;
    void BuildCommon(int n, const BallSetRow& row, float* r, bool absoluteRelative);
    void BuildStandardCurve(int n, const BallSetRow& row);
    void BuildSmashCurve(int n, const BallSetRow& row);
    void BuildCobraCurve(int n, const BallSetRow& row);
    void BuildDragonCurve(int n, const BallSetRow& row);
    void BuildUnderCurve(int n, const BallSetRow& row);
    void SamplePath(int n);
    void ComputeAccel(int n, float length);
    bool FindPiece(int n, float z, float directionZ, int firstPiece, int* piece) const;

    const CBallSetTable* m_settings;
    CShotRecord m_segments[3];
    D3DXVECTOR3 m_curves[3][4];
    PathVertex m_pathLines[2][2 * kPathPieces];
    float m_pathParams[2][kPathPoints];
    int m_pathPointCounts[2];
    float m_pathLengths[3];
    PathVertex m_polygonLines[2][6];
    Speeds m_speeds[3];
    float m_travelled[3];
    float m_accels[3];
};
