#pragma once

class IKepEngine;

// Creates the auto-loaded emitters of a particle scene file for engine's manager; 0 when the
// file opened, 1 when it did not. A bad section ends the walk and keeps what was made.
int KepLoadParticleScene(IKepEngine* engine, const char* path);
