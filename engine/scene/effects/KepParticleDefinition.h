#pragma once

#include "engine/include/SSParam.h"

class IKepStream;

// The record as a definition without keys reads.
void KepSetParticleDefaults(SSParam* params);

// Reads the Default section of a particle definition. A stream without it (or one the INI reader
// refuses) leaves the record at the defaults, traced, and answers false.
bool LoadParticleDefinition(IKepStream* stream, SSParam* params);
