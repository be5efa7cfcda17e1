// The ball's flight work in operations a second (of the fastest run):
// - flights: CBallFlight::BuildFlight of a shot (two segments, 62 curve points sampled) and
//   three CBallFlight::BuildNextBounce, over a table shaped like the sample's;
// - curve points: the 62 points and piece lengths of two sampled paths through CubicBezierPoint,
//   beside the same points and lengths through D3DXVec3Hermite (the Bezier in Hermite form:
//   tangents 3 (P1 - P0) and 3 (P3 - P2)).
#include "client/Tennis/tables/CBallFlight.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/actors/CurveMath.h"

#include <d3dx9math.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// Three workloads are timed over the same 1000 generated shots: building whole flights, then
// sampling the flights' curves with CubicBezierPoint and with D3DXVec3Hermite. The table has to be
// filled and handed to the flight before anything is built. The curves are copied out between the
// first and second measurement, so both samplers read identical control points and do no flight
// work. Each workload goes through Rate as a callable and adds a result to g_sink.
double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs step (which does `count` operations) until at least seconds passed and at least three
// times; operations a second of the fastest run, since the machines we measure on are shared.
template <class Step>
double Rate(double seconds, double count, Step step)
{
    // One untimed run first, so cold caches and first-use costs stay out of the figures.
    step();
    const double start = Now();
    long runs = 0;
    double fastest = 1e30;
    double now = start;
    // Both conditions must be met: a slow step still gets three timed runs, and a quick one
    // repeats until the time is used up. With seconds at 0 it stops after three.
    do
    {
        const double before = Now();
        step();
        now = Now();
        fastest = now - before < fastest ? now - before : fastest;
        ++runs;
    } while (now - start < seconds || runs < 3);
    // count must match what one call of step really does, as nothing here checks it. With 1000
    // operations and a fastest run of 0.005 s the result is 200000 a second.
    return count / fastest;
}

void MakeTable(CBallSetTable* table)
{
    table->InitRows();
    table->m_distDivide = 100.0f;
    table->m_startSpeed = 20.0f;
    table->m_startMinSpeed = 22.0f;
    table->m_startAddSpeed = 8.0f;
    // Every row gets the same values, so a shot's type does not change the settings it finds here.
    for (BallSetRow& row : table->m_rows)
    {
        for (int segment = 0; segment < 2; ++segment)
        {
            row.m_divide[segment] = 3.0f;
            row.m_bridge0[segment] = 1.0f;
            row.m_bridge1[segment] = 2.0f;
        }
        row.m_height[0] = 0.45f;
        row.m_height[1] = 0.5f;
        row.m_reduceDist = 0.4f;
    }
}

const int kShots = 1000;
// Keeps the compiler from dropping the work.
volatile float g_sink = 0.0f;

float Length(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 piece = b - a;
    return D3DXVec3Length(&piece);
}

}

int main(int argc, char** argv)
{
    // The time is for each of the three measurements, not the whole run. Text that is not a number
    // gives 0, which leaves the minimum of three runs.
    const double seconds = argc > 1 ? atof(argv[1]) : 1.0;
    CBallSetTable table;
    MakeTable(&table);
    CShotRecord shots[kShots];
    // The fixed seed gives the same shots on each run with the same C library, so results can be
    // compared.
    srand(7);
    for (int index = 0; index < kShots; ++index)
    {
        CShotRecord& shot = shots[index];
        shot.m_shotType = index % kShotTypeCount;
        // x runs from -30 to 29, height from 8 to 27 and z from -100 to -61. With the displacement
        // below, 120 to 199 along z, a shot ends between z 20 and 138.
        shot.m_start = D3DXVECTOR3(static_cast<float>(rand() % 60 - 30), 8.0f + rand() % 20, -100.0f + rand() % 40);
        shot.m_displacement = D3DXVECTOR3(static_cast<float>(rand() % 80 - 40), 0.0f, 120.0f + rand() % 80);
        shot.m_curve = static_cast<float>(rand() % 9 - 4);
    }

    CBallFlight flight;
    flight.SetBallSettings(&table);
    const double flights = Rate(seconds, kShots,
                                [&]
                                {
                                    for (const CShotRecord& shot : shots)
                                    {
                                        flight.BuildFlight(shot);
                                        // BuildFlight makes the first two segments, so the bounces
                                        // are numbered on from 2.
                                        for (int k = 2; k < 5; ++k)
                                            flight.BuildNextBounce(k);
                                        g_sink = g_sink + flight.GetPathLength(2);
                                    }
                                });

    // The control points of every shot's two curves, built once.
    static D3DXVECTOR3 curves[kShots][2][4];
    for (int index = 0; index < kShots; ++index)
    {
        // The one flight object is rebuilt for each shot, so its points are copied out before the
        // next build. Only the two curves of BuildFlight are needed, hence no bounces.
        flight.BuildFlight(shots[index]);
        for (int n = 0; n < 2; ++n)
            for (int point = 0; point < 4; ++point)
                curves[index][n][point] = flight.GetCurve(n)[point];
    }
    // Two curves of 31 points each, j from 0 to 30, make 62 a shot and 62000 a run. This must
    // change with the loop limits below.
    const double points = 62.0 * kShots;
    const double bezier = Rate(seconds, points,
                               [&]
                               {
                                   for (const auto& shot : curves)
                                   {
                                       for (const auto& curve : shot)
                                       {
                                           // The point at j = 0 is the curve's start, so the first
                                           // piece has length zero: 31 lengths are computed for 30
                                           // real pieces.
                                           D3DXVECTOR3 previous = curve[0];
                                           float length = 0.0f;
                                           for (int j = 0; j <= 30; ++j)
                                           {
                                               D3DXVECTOR3 point;
                                               CubicBezierPoint(&point, curve[0], curve[1], curve[2], curve[3],
                                                                static_cast<float>(j) / 30.0f);
                                               length += Length(previous, point);
                                               previous = point;
                                           }
                                           g_sink = g_sink + length;
                                       }
                                   }
                               });
    const double hermite = Rate(seconds, points,
                                [&]
                                {
                                    for (const auto& shot : curves)
                                    {
                                        for (const auto& curve : shot)
                                        {
                                            // The tangents are worked out inside the timed step,
                                            // so the Hermite rate includes the conversion. In one
                                            // coordinate, control points 0, 1, 1, 0 give tangents
                                            // 3 and -3, and both forms reach 0.75 at the middle.
                                            const D3DXVECTOR3 startTangent = (curve[1] - curve[0]) * 3.0f;
                                            const D3DXVECTOR3 endTangent = (curve[3] - curve[2]) * 3.0f;
                                            D3DXVECTOR3 previous = curve[0];
                                            float length = 0.0f;
                                            for (int j = 0; j <= 30; ++j)
                                            {
                                                D3DXVECTOR3 point;
                                                D3DXVec3Hermite(&point, &curve[0], &startTangent, &curve[3],
                                                                &endTangent, static_cast<float>(j) / 30.0f);
                                                length += Length(previous, point);
                                                previous = point;
                                            }
                                            g_sink = g_sink + length;
                                        }
                                    }
                                });

    printf("BuildFlight + 3 BuildNextBounce: %.0f flights/s (%.2f us a flight)\n", flights, 1e6 / flights);
    printf("curve points with lengths, CubicBezierPoint: %.0f points/s\n", bezier);
    printf("curve points with lengths, D3DXVec3Hermite:  %.0f points/s\n", hermite);
    // Above 1 means CubicBezierPoint is the faster of the two.
    printf("CubicBezierPoint / D3DXVec3Hermite: %.2f\n", bezier / hermite);
    return 0;
}
