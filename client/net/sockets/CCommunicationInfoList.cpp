/*
 * Owns the match's peers in a plain vector and finds them by walking it from the front, by id or
 * by address.
 */
#include "client/net/sockets/CCommunicationInfoList.h"

#include "client/net/sockets/CCommunicationInfo.h"

CCommunicationInfoList::~CCommunicationInfoList()
{
    Clear();
}

bool CCommunicationInfoList::AddInfo(CCommunicationInfo* info)
{
    if (!info)
        return false;
    if (FindById(info->m_peerId))
    {
        // The new info is gone after this, so a caller must not use its pointer once AddInfo
        // returned false.
        delete info;
        return false;
    }
    m_infos.push_back(info);
    return true;
}

CCommunicationInfo* CCommunicationInfoList::FindById(int32_t peerId) const
{
    for (CCommunicationInfo* info : m_infos)
    {
        if (info->m_peerId == peerId)
            return info;
    }
    return nullptr;
}

CCommunicationInfo* CCommunicationInfoList::FindByAddress(const sockaddr_in& address) const
{
    for (CCommunicationInfo* info : m_infos)
    {
        if (info->HasAddress(address))
            return info;
    }
    return nullptr;
}

void CCommunicationInfoList::Remove(int32_t peerId)
{
    for (size_t i = 0; i < m_infos.size(); ++i)
    {
        if (m_infos[i]->m_peerId != peerId)
            continue;
        delete m_infos[i];
        // Later peers move down one place: removing index 1 of 3 puts the old index 2 at 1, so
        // loops over GetAt must allow for it.
        m_infos.erase(m_infos.begin() + long(i));
        return;
    }
}

void CCommunicationInfoList::Clear()
{
    for (CCommunicationInfo* info : m_infos)
        delete info;
    m_infos.clear();
}
