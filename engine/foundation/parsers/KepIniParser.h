#pragma once

#include "engine/include/IKepIniParser.h"

#include <vector>

// The one INI reader and writer. Opening indexes only the section headers; a section's keys are
// read when it is selected, by seeking the stream back to it, so the stream stays in use for the
// parser's whole life.
class KepIniParser : public IKepIniParser
{
public:
    enum
    {
        LineSize = 1024,
        NameSize = 64,
        ValueSize = 256,
        ScratchSize = 512,
    };

    KepIniParser();
    ~KepIniParser() override;

    void Close() override;
    bool CreateForWriting(const char* path) override;
    char* GetValueBuffer() override;
    bool OpenFile(const char* path, int allowDuplicateSections) override;
    bool OpenStream(IKepStream* stream, int allowDuplicateSections, int alreadyClosed) override;
    int GetSectionCount() override;
    KepIniSection* GetSection(int index) override;
    KepIniSection* FindSection(const char* name) override;
    int GetSectionIndex(const char* name) override;
    const char* GetCurrentSectionName() override;
    bool SelectSection(const char* name) override;
    bool SelectSectionByIndex(int index) override;
    bool SelectSectionRecord(KepIniSection* section) override;
    int GetKeyCount() override;
    KepIniKey* GetKey(int index) override;
    const char* FindValue(const char* key) override;
    bool GetDouble(const char* key, double defaultValue, double* out) override;
    bool GetFloat(const char* key, float defaultValue, float* out) override;
    bool GetInt(const char* key, int defaultValue, int* out) override;
    bool GetUInt(const char* key, unsigned defaultValue, unsigned* out) override;
    bool GetBool(const char* key, bool defaultValue, bool* out) override;
    bool GetString(const char* key, const char* defaultValue, char* out, int outSize) override;
    bool QueryDouble(const char* key, double* out) override;
    bool QueryFloat(const char* key, float* out) override;
    bool QueryInt(const char* key, int* out) override;
    bool QueryUInt(const char* key, unsigned* out) override;
    bool QueryBool(const char* key, bool* out) override;
    bool QueryString(const char* key, char* out, int outSize) override;
    int GetFloatArray(const char* key, const float* defaults, float* out, int count, char separator) override;
    int GetIntArray(const char* key, const int* defaults, int* out, int count, char separator) override;
    int GetFloatArrayFill(const char* key, float defaultValue, float* out, int count, char separator) override;
    int GetIntArrayFill(const char* key, int defaultValue, int* out, int count, char separator) override;
    int QueryFloatArray(const char* key, float* out, int count, char separator) override;
    int QueryIntArray(const char* key, int* out, int count, char separator) override;
    bool GetEnum(const char* key, const char* const* names, int defaultValue, int* out, int count) override;
    bool WriteFormatted(const char* key, const char* format, ...) override;
    bool WriteSection(const char* name) override;
    bool WriteBool(const char* key, bool value) override;
    bool WriteDouble(const char* key, double value) override;
    bool WriteFloat(const char* key, float value) override;
    bool WriteInt(const char* key, int value) override;
    bool WriteUInt(const char* key, unsigned value) override;
    bool WriteString(const char* key, const char* text) override;

    // One raw line as the reader sees it: blanks outside quotes and brackets dropped, quotes
    // removed with their escapes resolved, a ';' comment cut off. out holds LineSize bytes.
    static void CleanLine(const char* line, char* out);

private:
    KepIniParser(const KepIniParser&) = delete;
    KepIniParser& operator=(const KepIniParser&) = delete;

    bool IndexSections();
    // The value copied into the scratch buffer, or null when the key is missing.
    const char* CopyValue(const char* key);
    bool WriteLineOf(const char* key, const char* value);

    char m_valueBuffer[ScratchSize];
    bool m_allowDuplicateSections;
    bool m_ownsStream;
    IKepStream* m_stream;
    char m_sectionName[NameSize];
    std::vector<KepIniSection> m_sections;
    std::vector<KepIniKey> m_keys;
};
