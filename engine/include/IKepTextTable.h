#pragma once

#include "engine/include/KepPlatform.h"

class IKepStream;

// Labels mapped to UTF-16 texts in one language; indices count in byte order of the labels.
// Returned pointers stay valid until the table changes or is deleted.
class KEP_INTERFACE_API IKepTextTable
{
public:
    IKepTextTable();
    IKepTextTable(const IKepTextTable& other);
    virtual ~IKepTextTable();
    IKepTextTable& operator=(const IKepTextTable& other);

    virtual bool LoadFromStreams(IKepStream* keys, IKepStream* texts) = 0;
    virtual bool LoadFromXml(const char* path, const char* language) = 0;
    virtual int GetCount() = 0;
    virtual const wchar_t* GetText(const char* label) = 0;
    virtual const wchar_t* GetTextAt(int index) = 0;
    virtual int GetIndex(const char* label) = 0;
    virtual const char* GetLabelAt(int index) = 0;
};
