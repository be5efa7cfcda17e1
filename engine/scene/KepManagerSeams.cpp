#include "KepManagerSeams.h"

void KepEffectSeam::RegisterLoaders(KepResourceManager*) {}
bool KepEffectSeam::Init(IKepRender*) { return true; }
void KepEffectSeam::ReleaseAll() {}

bool KepCollisionSeam::Init() { return true; }
void KepCollisionSeam::ReleaseAll() {}
void KepCollisionSeam::DrawGeometry() {}

