#pragma once

#include "engine/include/KepPlatform.h"

class IKepBuffer;

// The mesh resource shared by every scene object made from the same ".Dat" file.
class KEP_INTERFACE_API IKepMesh
{
public:
    IKepMesh();
    IKepMesh(const IKepMesh& other);
    virtual ~IKepMesh();
    IKepMesh& operator=(const IKepMesh& other);

    virtual void Release() = 0;
    virtual bool IsSkinned() = 0;
    // False when some part's first variant has no level-of-detail data; earlier parts are
    // already changed then.
    virtual bool SetLodRatio(float ratio) = 0;
    virtual int GetPartCount() = 0;
    // -1 for a part out of range.
    virtual int GetPartEntryCount(int part) = 0;
    virtual int GetSubsetCount(int part, int reserved) = 0;
    virtual int GetVariantCount(unsigned part) = 0;
    virtual const char* GetName() = 0;
    // Only the part's first variant is looked at, whatever an object shows.
    virtual IKepBuffer* GetSubsetBuffer(unsigned part, int reserved, int subset) = 0;
};
