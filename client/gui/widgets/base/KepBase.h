#pragma once

// The root of every GUI object: a reference count that starts at 1 and deletes the object when
// the last reference goes.
class KepBase
{
public:
    KepBase() : m_refCount(1) {}
    virtual ~KepBase() {}

    int AddRef();
    // A count of 0 or below is left as it is, so a stray Release never deletes twice.
    int Release();
    int GetRefCount() const { return m_refCount; }

private:
    KepBase(const KepBase&) = delete;
    KepBase& operator=(const KepBase&) = delete;

    int m_refCount;
};
