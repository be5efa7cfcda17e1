/*
 * Gives callers of the engine their way into collision: bodies and collision meshes go to the
 * KepCollideMgr singleton, while navigation meshes, navigators and octrees are allocated here and
 * handed out. Success is 0 and failure nonzero, which is E_FAIL in AddCollisionMesh. Navigation
 * meshes and octrees are built before their pointer is passed on, so a failed build never reaches
 * the caller. A navigator takes an existing navigation mesh, which therefore has to be created
 * first.
 */
#include "engine/scene/KepEngine.h"

#include "engine/include/IKepObject.h"
#include "engine/scene/collision/KepCollideMgr.h"
#include "engine/scene/collision/KepNavigationMesh.h"
#include "engine/scene/collision/KepNavigator.h"
#include "engine/scene/collision/KepOctree.h"
#include "engine/scene/meshes/KepMesh.h"

#include <new>

// Null radii or centre stand for zero. A body whose radii stay zero is moved by SlideBody without
// any sweep.
int KepEngine::CreateKepCollide(const D3DXVECTOR3* radii, const D3DXVECTOR3* centre, IKepCollide** body)
{
    if (body == nullptr)
        return 1;
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    *body = KepCollideMgr::GetInstance()->AddBody(radii != nullptr ? *radii : zero, centre != nullptr ? *centre : zero);
    return 0;
}

// Loads the file as an object merely to reach its mesh. index is optional and stays untouched on
// failure.
HRESULT KepEngine::AddCollisionMesh(const char* meshFile, int* index)
{
    IKepObject* object = nullptr;
    if (!CreateKepObject(meshFile, &object) || object == nullptr)
        return E_FAIL;
    // KepMesh is the engine's one mesh class.
    const int added = KepCollideMgr::GetInstance()->AddMesh(static_cast<KepMesh*>(object->GetMesh()));
    // Released before the result is tested, so success and failure both give up the reference.
    object->Release();
    if (added < 0)
        return E_FAIL;
    if (index != nullptr)
        *index = added;
    return 0;
}

// A null count is accepted and still reports success.
int KepEngine::GetCollisionMeshCount(int* count)
{
    if (count != nullptr)
        *count = KepCollideMgr::GetInstance()->GetMeshCount();
    return 0;
}

int KepEngine::RemoveCollisionMesh(int index)
{
    return KepCollideMgr::GetInstance()->RemoveMesh(index);
}

int KepEngine::CreateKepNavigationMesh(IKepMesh* mesh, IKepNavigationMesh** navigationMesh)
{
    if (mesh == nullptr || navigationMesh == nullptr)
        return 1;
    *navigationMesh = nullptr;
    // The nothrow form yields null when memory runs out, which becomes an error code instead of an
    // exception.
    KepNavigationMesh* made = new (std::nothrow) KepNavigationMesh;
    if (made == nullptr)
        return 1;
    if (made->Build(static_cast<KepMesh*>(mesh)) != 0)
    {
        // The object has not been handed out yet, so it is deleted here; the caller sees the null
        // set above.
        delete made;
        return 1;
    }
    *navigationMesh = made;
    return 0;
}

// Has no build step that can fail; *navigator is written on success alone.
int KepEngine::CreateKepNavigator(IKepNavigationMesh* navigationMesh, IKepNavigator** navigator)
{
    if (navigationMesh == nullptr || navigator == nullptr)
        return 1;
    KepNavigator* made = new (std::nothrow) KepNavigator;
    if (made == nullptr)
        return 1;
    // KepNavigationMesh is the engine's one navigation mesh class.
    made->SetMesh(static_cast<KepNavigationMesh*>(navigationMesh));
    *navigator = made;
    return 0;
}

// Keeps the same contract as CreateKepNavigationMesh: null output on a failed allocation or build.
int KepEngine::CreateKepOctree(IKepMesh* mesh, IKepOctree** octree)
{
    if (mesh == nullptr || octree == nullptr)
        return 1;
    *octree = nullptr;
    KepOctree* made = new (std::nothrow) KepOctree;
    if (made == nullptr)
        return 1;
    if (made->Build(static_cast<KepMesh*>(mesh)) != 0)
    {
        delete made;
        return 1;
    }
    *octree = made;
    return 0;
}
