/*
 * Owns one engine object and releases it on request or at destruction.
 */
#include "client/actors/CAttachedModelBase.h"

#include "engine/include/IKepObject.h"

CAttachedModelBase::~CAttachedModelBase()
{
    ReleaseObject();
}

void CAttachedModelBase::Update(float)
{
}

void CAttachedModelBase::ReleaseObject()
{
    if (m_object != nullptr)
        m_object->Release();
    // Cleared so that a repeated call releases nothing twice.
    m_object = nullptr;
}
