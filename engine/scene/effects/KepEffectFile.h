#pragma once

class IKepStream;
class KepEffect;
class KepResInstance;

// The ".eft" loader registered with the resource manager; null (the effect deleted) when the file
// is unreadable.
KepResInstance* KepLoadEffect(IKepStream* stream);
// The container and the effect body into effect. Refused, with a trace saying why: a track count
// other than the mesh's part count, a frame count below 1 or a length not above 0 (with tracks),
// and key blocks running past the data.
bool KepLoadEffectFile(IKepStream* stream, KepEffect* effect);
