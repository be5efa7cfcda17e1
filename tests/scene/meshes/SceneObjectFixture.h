/*
 * Gives scene tests a running scripted engine with object and motion fixtures already scanned,
 * plus helpers to create objects and compare matrices. Objects obtained through Make are recorded
 * and released in TearDown, while the engine is still alive. The shadow manager is shared by the
 * whole process, so it is released and reset both before and after each test.
 */
#pragma once

#include "engine/include/IKepObject.h"
#include "engine/scene/meshes/KepObject.h"
#include "engine/scene/meshes/KepShadowMgr.h"
#include "tests/scene/meshes/MeshFixtureTest.h"

#include <array>
#include <string>
#include <vector>

// The scripted engine with the object fixtures in Res/Mesh/, and the objects a test made,
// released at the end. Shadows start off with the light's drift forgotten.
struct SceneObjectFixture : MeshFixtureTest
{
    // The fixture releases each entry once, so a test must not release an object from Make on its
    // own account.
    std::vector<IKepObject*> made;

    void SetUp() override
    {
        MeshFixtureTest::SetUp();
        for (const char* name : { "Parts.Dat", "Swing.Dat", "Actor.Dat", "Skinned.Dat" })
            Write(std::string("Res/Mesh/") + name, Fixture(name));
        Write("Res/Motion/Run.ani", Fixture("Run.ani"));
        // The scan has to follow the writes, or the engine would not find the fixtures.
        Scan();
        KepShadowMgr::GetInstance()->Release();
        KepShadowMgr::ResetForTests();
    }

    void TearDown() override
    {
        for (IKepObject* object : made)
            object->Release();
        made.clear();
        KepShadowMgr::GetInstance()->Release();
        KepShadowMgr::ResetForTests();
    }

    IKepObject* Make(const char* name)
    {
        IKepObject* object = nullptr;
        const std::string path = std::string("Res/Mesh/") + name;
        // Nonzero means success here, unlike SetShadowMode, which returns 0. A failed object is
        // never recorded.
        if (!scripted.engine->CreateKepObject(path.c_str(), &object))
            return nullptr;
        made.push_back(object);
        return object;
    }

    ScriptedDirect3DDevice& Device() { return scripted.Device(); }

    // The four registers from first as one row-major matrix (each register a row).
    D3DXMATRIX VertexRegisters(UINT first, UINT count = 4)
    {
        D3DXMATRIX rows;
        // Rows that are not read keep their identity values: with a count of 3 the last row stays
        // 0, 0, 0, 1. The count must not exceed 4, the number of rows.
        D3DXMatrixIdentity(&rows);
        for (UINT row = 0; row < count; ++row)
        {
            const std::array<float, 4> value = Device().VertexShaderConstant(first + row);
            for (int column = 0; column < 4; ++column)
                rows.m[row][column] = value[column];
        }
        return rows;
    }

    static D3DXMATRIX Transposed(const D3DXMATRIX& matrix)
    {
        D3DXMATRIX out;
        D3DXMatrixTranspose(&out, &matrix);
        return out;
    }
};

// The tolerance is absolute and applies per cell, so matrices with large entries may need a wider
// one.
inline void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, const std::string& what,
                             float tolerance = 1e-4f)
{
    for (int cell = 0; cell < 16; ++cell)
        EXPECT_NEAR(expected[cell], actual[cell], tolerance) << what << " cell " << cell;
}
