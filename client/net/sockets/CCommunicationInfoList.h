#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <vector>

class CCommunicationInfo;

// The peers of the match, owned, in the order they were added.
class CCommunicationInfoList
{
public:
    CCommunicationInfoList() {}
    ~CCommunicationInfoList();

    // Takes ownership; a peer whose id is already listed is deleted and false returned.
    bool AddInfo(CCommunicationInfo* info);
    CCommunicationInfo* FindById(int32_t peerId) const;
    CCommunicationInfo* FindByAddress(const sockaddr_in& address) const;
    void Remove(int32_t peerId);
    void Clear();

    int GetCount() const { return int(m_infos.size()); }
    CCommunicationInfo* GetAt(int index) const { return m_infos[size_t(index)]; }

private:
    CCommunicationInfoList(const CCommunicationInfoList&) = delete;
    CCommunicationInfoList& operator=(const CCommunicationInfoList&) = delete;

    std::vector<CCommunicationInfo*> m_infos;
};
