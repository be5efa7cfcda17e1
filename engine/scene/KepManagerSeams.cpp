/*
 * Stub bodies for three managers: set-up calls report success, shadow queries answer off, and the
 * rest do nothing.
 */
#include "KepManagerSeams.h"

bool KepActorListSeam::Init(IKepRender*) { return true; }
void KepActorListSeam::ReleaseAll() {}

bool KepCollisionSeam::Init() { return true; }
void KepCollisionSeam::ReleaseAll() {}
void KepCollisionSeam::DrawGeometry() {}


int KepShadowSeam::GetMode() { return 0; }
bool KepShadowSeam::BeginPass() { return false; }
void KepShadowSeam::EndPass() {}
void KepShadowSeam::ReleaseAll() {}
