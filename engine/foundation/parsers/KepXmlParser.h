#pragma once

#include "engine/include/IKepXmlParser.h"

// The one XML reader: a whole text parsed as UTF-8 into a TinyXML document, with typed readers
// for the attributes of one current element. Without a current element every reader answers
// false (the Get forms store their default).
class KepXmlParser : public IKepXmlParser
{
public:
    KepXmlParser();
    ~KepXmlParser() override;

    // Replaces any earlier document; false when the text does not parse.
    bool Parse(const char* text);

    const char* GetLastEnumText() override;
    void Close() override;
    TiXmlDocument* GetDocument() override;
    TiXmlNode* GetFirstNode() override;
    TiXmlNode* FindChild(TiXmlNode* parent, const char* name) override;
    void SetCurrentNode(TiXmlNode* node) override;
    TiXmlNode* GetCurrentNode() override;
    bool HasAttribute(const char* name) override;
    bool GetWString(const char* name, const wchar_t* defaultValue, wchar_t* out, unsigned outBytes) override;
    bool GetString(const char* name, const char* defaultValue, char* out, int outSize) override;
    bool GetInt(const char* name, int defaultValue, int* out) override;
    bool GetFloat(const char* name, float defaultValue, float* out) override;
    bool GetBool(const char* name, bool defaultValue, bool* out) override;
    bool QueryWString(const char* name, wchar_t* out, unsigned outBytes) override;
    bool QueryString(const char* name, char* out, int outSize) override;
    bool QueryInt(const char* name, int* out) override;
    bool QueryFloat(const char* name, float* out) override;
    bool QueryBool(const char* name, bool* out) override;
    int GetFloatArray(const char* name, const float* defaults, float* out, int count, char separator) override;
    int GetIntArray(const char* name, const int* defaults, int* out, int count, char separator) override;
    int GetFloatArrayFill(const char* name, float defaultValue, float* out, int count, char separator) override;
    int GetIntArrayFill(const char* name, int defaultValue, int* out, int count, char separator) override;
    int QueryFloatArray(const char* name, float* out, int count, char separator, int reserved = 1) override;
    int QueryIntArray(const char* name, int* out, int count, char separator, int reserved = 1) override;
    bool GetEnum(const char* name, int defaultValue, int* out, const char* const* names, int count) override;

private:
    KepXmlParser(const KepXmlParser&) = delete;
    KepXmlParser& operator=(const KepXmlParser&) = delete;

    // The attribute's text, or null when it or the current element is missing.
    const char* FindAttribute(const char* name) const;

    TiXmlDocument* m_document;
    TiXmlNode* m_currentNode;
    TiXmlElement* m_currentElement;
};
