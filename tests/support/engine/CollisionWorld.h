/*
 * Builds triangle lists for collision tests and runs each test on the one shared KepCollideMgr.
 * The fixture clears that world before and after a test, and keeps the bodies made through Body so
 * that TearDown can release them.
 */
#pragma once

#include "engine/scene/collision/KepCollideMgr.h"
#include "engine/scene/collision/KepCollideTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Triangle soups for the collision world, and a fixture that empties the world around each test.
struct TriangleSoup
{
    std::vector<D3DXVECTOR3> positions;
    std::vector<WORD> indices;

    void Add(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2)
    {
        // Triangles share no corners: the third one starts at base 6 and adds the indices 6, 7 and
        // 8.
        const WORD base = static_cast<WORD>(positions.size());
        positions.push_back(p0);
        positions.push_back(p1);
        positions.push_back(p2);
        for (WORD corner = 0; corner < 3; ++corner)
            indices.push_back(static_cast<WORD>(base + corner));
    }

    // A square of two triangles around centre, wound so that they face along normal.
    void Square(const D3DXVECTOR3& centre, const D3DXVECTOR3& normal, float halfSize)
    {
        const D3DXVECTOR3 n = KepCollideMath::Unit(normal);
        // The helper must not be parallel to n, or the cross product would be zero and have no
        // direction to normalise.
        const D3DXVECTOR3 helper =
            std::fabs(n.y) < 0.9f ? D3DXVECTOR3(0.0f, 1.0f, 0.0f) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        const D3DXVECTOR3 u = KepCollideMath::Unit(KepCollideMath::Cross(helper, n)) * halfSize;
        // u, v and n form a right-handed set: n = (0,1,0) gives u along z and v along x, and u
        // cross v points along n again, which sets the winding below.
        const D3DXVECTOR3 v = KepCollideMath::Cross(n, KepCollideMath::Unit(u)) * halfSize;
        Add(centre - u - v, centre + u - v, centre + u + v);
        Add(centre - u - v, centre + u + v, centre - u + v);
    }
};

struct CollisionWorldTest : ::testing::Test
{
    KepCollideMgr* world = KepCollideMgr::GetInstance();
    std::vector<IKepCollide*> bodies;

    void SetUp() override { world->Clear(); }
    void TearDown() override
    {
        // Bodies are released before the world they were added to is cleared.
        for (IKepCollide* body : bodies)
            body->Release();
        world->Clear();
    }

    // TearDown releases the returned body, so a test must not do so.
    KepCollide* Body(const D3DXVECTOR3& radii, const D3DXVECTOR3& centre)
    {
        KepCollide* body = world->AddBody(radii, centre);
        bodies.push_back(body);
        return body;
    }

    static D3DXVECTOR3 MoveBy(IKepCollide* body, const D3DXVECTOR3& from, const D3DXVECTOR3& velocity)
    {
        // Move changes the centre in place, so it gets a copy and from stays as given.
        D3DXVECTOR3 centre = from;
        body->Move(&velocity, &centre);
        return centre;
    }
};

// The arguments are evaluated once per component, so pass values and not calls with side effects.
#define EXPECT_VECTOR_NEAR(expected, actual, tolerance)                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        EXPECT_NEAR((expected).x, (actual).x, tolerance);                                                              \
        EXPECT_NEAR((expected).y, (actual).y, tolerance);                                                              \
        EXPECT_NEAR((expected).z, (actual).z, tolerance);                                                              \
    } while (0)
