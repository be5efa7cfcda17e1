/*
 * Owns a list of heap-made infos keyed by peer id: whatever is added gets deleted by Remove, Clear
 * or the destructor, so a pointer from either finder dies with its entry.
 */
#include "CCommunicationInfoList.h"

#include "CCommunicationInfo.h"

CCommunicationInfoList::~CCommunicationInfoList()
{
    Clear();
}

bool CCommunicationInfoList::AddInfo(CCommunicationInfo* info)
{
    if (!info)
        return false;
    if (FindById(info->m_PeerId))
    {
        // A taken id costs the caller the object, so info must not be used after this false.
        delete info;
        return false;
    }
    m_Infos.push_back(info);
    return true;
}

CCommunicationInfo* CCommunicationInfoList::FindById(int32_t peerId) const
{
    for (CCommunicationInfo* info : m_Infos)
    {
        if (info->m_PeerId == peerId)
            return info;
    }
    return nullptr;
}

CCommunicationInfo* CCommunicationInfoList::FindByAddress(const sockaddr_in& address) const
{
    for (CCommunicationInfo* info : m_Infos)
    {
        if (info->HasAddress(address))
            return info;
    }
    return nullptr;
}

void CCommunicationInfoList::Remove(int32_t peerId)
{
    for (size_t i = 0; i < m_Infos.size(); ++i)
    {
        if (m_Infos[i]->m_PeerId != peerId)
            continue;
        delete m_Infos[i];
        m_Infos.erase(m_Infos.begin() + long(i));
        // AddInfo keeps ids unique and erase has shifted the indexes, so the scan ends here.
        return;
    }
}

void CCommunicationInfoList::Clear()
{
    for (CCommunicationInfo* info : m_Infos)
        delete info;
    m_Infos.clear();
}
