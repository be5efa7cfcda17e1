#include "KepManagerSeams.h"

bool KepActorListSeam::Init(IKepRender*) { return true; }
void KepActorListSeam::ReleaseAll() {}

void KepEffectSeam::RegisterLoaders(KepResourceManager*) {}
bool KepEffectSeam::Init(IKepRender*) { return true; }
void KepEffectSeam::ReleaseAll() {}

int KepShadowSeam::GetMode() { return 0; }
bool KepShadowSeam::BeginPass() { return false; }
void KepShadowSeam::EndPass() {}
void KepShadowSeam::ReleaseAll() {}
