#pragma once

#include "engine/include/KepPlatform.h"

class IKepStream;

// One section header found when the text was indexed.
struct KepIniSection
{
    unsigned m_position; // stream position of the line after the header
    int m_lineCount;     // lines up to the next header or the end
    char m_name[64];
};

// One key of the selected section.
struct KepIniKey
{
    char m_key[64];
    char m_value[256];
    int m_valueLength;
};

// Reader (and writer) of INI texts. Keys are parsed only when their section is selected, so a
// stream handed in must stay open while the parser lives. Names compare without case.
class KEP_INTERFACE_API IKepIniParser
{
public:
    IKepIniParser();
    IKepIniParser(const IKepIniParser& other);
    virtual ~IKepIniParser();
    IKepIniParser& operator=(const IKepIniParser& other);

    virtual void Close() = 0;
    virtual bool CreateForWriting(const char* path) = 0;
    virtual char* GetValueBuffer() = 0;
    // False only when the file did not open: a refused duplicate section ends the indexing and
    // the sections before it stay readable.
    virtual bool OpenFile(const char* path, int allowDuplicateSections) = 0;
    // False for a null stream or at a refused duplicate section.
    virtual bool OpenStream(IKepStream* stream, int allowDuplicateSections, int alreadyClosed) = 0;
    virtual int GetSectionCount() = 0;
    virtual KepIniSection* GetSection(int index) = 0;
    virtual KepIniSection* FindSection(const char* name) = 0;
    virtual int GetSectionIndex(const char* name) = 0;
    virtual const char* GetCurrentSectionName() = 0;
    virtual bool SelectSection(const char* name) = 0;
    virtual bool SelectSectionByIndex(int index) = 0;
    virtual bool SelectSectionRecord(KepIniSection* section) = 0;
    virtual int GetKeyCount() = 0;
    virtual KepIniKey* GetKey(int index) = 0;
    virtual const char* FindValue(const char* key) = 0;
    // The Get forms store the default and answer false when the key is missing; the Query
    // forms leave the output alone.
    virtual bool GetDouble(const char* key, double defaultValue, double* out) = 0;
    virtual bool GetFloat(const char* key, float defaultValue, float* out) = 0;
    virtual bool GetInt(const char* key, int defaultValue, int* out) = 0;
    virtual bool GetUInt(const char* key, unsigned defaultValue, unsigned* out) = 0;
    virtual bool GetBool(const char* key, bool defaultValue, bool* out) = 0;
    virtual bool GetString(const char* key, const char* defaultValue, char* out, int outSize) = 0;
    virtual bool QueryDouble(const char* key, double* out) = 0;
    virtual bool QueryFloat(const char* key, float* out) = 0;
    virtual bool QueryInt(const char* key, int* out) = 0;
    virtual bool QueryUInt(const char* key, unsigned* out) = 0;
    virtual bool QueryBool(const char* key, bool* out) = 0;
    // Never copies past outSize; a size of 0 or less, or a value that does not fit, answers false.
    virtual bool QueryString(const char* key, char* out, int outSize) = 0;
    // The array forms answer how many values the text held.
    virtual int GetFloatArray(const char* key, const float* defaults, float* out, int count, char separator) = 0;
    virtual int GetIntArray(const char* key, const int* defaults, int* out, int count, char separator) = 0;
    virtual int GetFloatArrayFill(const char* key, float defaultValue, float* out, int count, char separator) = 0;
    virtual int GetIntArrayFill(const char* key, int defaultValue, int* out, int count, char separator) = 0;
    virtual int QueryFloatArray(const char* key, float* out, int count, char separator) = 0;
    virtual int QueryIntArray(const char* key, int* out, int count, char separator) = 0;
    // Names come before the default here, unlike IKepXmlParser::GetEnum.
    virtual bool GetEnum(const char* key, const char* const* names, int defaultValue, int* out, int count) = 0;
    // A null key writes the value alone.
    virtual bool WriteFormatted(const char* key, const char* format, ...) = 0;
    virtual bool WriteSection(const char* name) = 0;
    virtual bool WriteBool(const char* key, bool value) = 0;
    virtual bool WriteDouble(const char* key, double value) = 0;
    virtual bool WriteFloat(const char* key, float value) = 0;
    virtual bool WriteInt(const char* key, int value) = 0;
    virtual bool WriteUInt(const char* key, unsigned value) = 0;
    virtual bool WriteString(const char* key, const char* text) = 0;
};
