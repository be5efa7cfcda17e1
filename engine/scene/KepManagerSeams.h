#pragma once

#include "KepPlatform.h"

#include <vector>

class IKepRender;
class KepResourceManager;

// The engine's calls into the managers that do not exist yet, one namespace per manager. Each
// answers as a manager that holds nothing would (its set-up succeeds), so the engine can be
// created and run; when a manager is built its calls replace these bodies.
namespace KepEffectSeam
{
void RegisterLoaders(KepResourceManager* manager);
bool Init(IKepRender* render);
void ReleaseAll();
}

namespace KepCollisionSeam
{
bool Init();
void ReleaseAll();
void DrawGeometry();
}
