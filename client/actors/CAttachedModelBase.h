#pragma once

class IKepObject;

// An engine object hung on a character: the base owns the object and releases it.
class CAttachedModelBase
{
public:
    CAttachedModelBase() {}
    virtual ~CAttachedModelBase();
    CAttachedModelBase(const CAttachedModelBase&) = delete;
    CAttachedModelBase& operator=(const CAttachedModelBase&) = delete;

    virtual void Update(float elapsedMs);

    IKepObject* GetEngineObject() const { return m_object; }

protected:
    void ReleaseObject();

    IKepObject* m_object = nullptr;
};
