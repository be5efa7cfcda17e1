/*
 * Deletes an object on its last Release; the count is zeroed first, so a Release during
 * destruction does nothing.
 */
#include "client/gui/widgets/base/KepBase.h"

int KepBase::AddRef()
{
    return ++m_refCount;
}

int KepBase::Release()
{
    if (m_refCount <= 0)
        return m_refCount;
    if (m_refCount == 1)
    {
        m_refCount = 0;
        delete this;
        return 0;
    }
    return --m_refCount;
}
