#pragma once

#include "KepPlatform.h"

#include <vector>

class IKepRender;
class KepResourceManager;

// The engine's calls into the managers that do not exist yet, one namespace per manager. Each
// answers as a manager that holds nothing would (its set-up succeeds), so the engine can be
// created and run; when a manager is built its calls replace these bodies.
// The scene objects' shared device-object list.
namespace KepActorListSeam
{
bool Init(IKepRender* render);
void ReleaseAll();
}

namespace KepCollisionSeam
{
bool Init();
void ReleaseAll();
void DrawGeometry();
}

namespace KepShadowSeam
{
// 0: shadows off.
int GetMode();
// False: no pass this frame.
bool BeginPass();
void EndPass();
void ReleaseAll();
}
