/*
 * Tells each emitter of both lists to self-destruct when the group ends; the lists must hold no
 * null pointers.
 */
#include "client/Tennis/shots/CBallEffectGroup.h"

#include "engine/include/IKepEffParticleObj.h"

CBallEffectGroup::~CBallEffectGroup()
{
    for (IKepEffParticleObj* emitter : m_attackEmitters)
        emitter->SetSelfDestruct();
    for (IKepEffParticleObj* emitter : m_defenceEmitters)
        emitter->SetSelfDestruct();
    m_attackEmitters.clear();
    m_defenceEmitters.clear();
}
