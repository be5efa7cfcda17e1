#pragma once

#include "engine/include/KepPlatform.h"

// Navigation uses TinyXML's own node operations, so engine and client build against one TinyXML.
class TiXmlNode;
class TiXmlElement;
class TiXmlDocument;

// A parsed XML document with typed readers for the attributes of one current element.
class KEP_INTERFACE_API IKepXmlParser
{
public:
    IKepXmlParser();
    IKepXmlParser(const IKepXmlParser& other);
    virtual ~IKepXmlParser();
    IKepXmlParser& operator=(const IKepXmlParser& other);

    // The attribute text of the last GetEnum that matched no name; empty after a missing one.
    virtual const char* GetLastEnumText() = 0;
    virtual void Close() = 0;
    virtual TiXmlDocument* GetDocument() = 0;
    virtual TiXmlNode* GetFirstNode() = 0;
    virtual TiXmlNode* FindChild(TiXmlNode* parent, const char* name) = 0;
    // A current element must be set before any attribute is read.
    virtual void SetCurrentNode(TiXmlNode* node) = 0;
    virtual TiXmlNode* GetCurrentNode() = 0;
    virtual bool HasAttribute(const char* name) = 0;
    // The Get forms store the default and answer false when the attribute is missing.
    virtual bool GetWString(const char* name, const wchar_t* defaultValue, wchar_t* out, unsigned outBytes) = 0;
    virtual bool GetString(const char* name, const char* defaultValue, char* out, int outSize) = 0;
    virtual bool GetInt(const char* name, int defaultValue, int* out) = 0;
    virtual bool GetFloat(const char* name, float defaultValue, float* out) = 0;
    virtual bool GetBool(const char* name, bool defaultValue, bool* out) = 0;
    // UTF-8 to UTF-16 with the escapes \n, \N and \\; any other escape answers false.
    virtual bool QueryWString(const char* name, wchar_t* out, unsigned outBytes) = 0;
    // True even when the text was cut to outSize - 1 characters.
    virtual bool QueryString(const char* name, char* out, int outSize) = 0;
    // Decimal only, unlike QueryIntArray, which also reads 0x and octal.
    virtual bool QueryInt(const char* name, int* out) = 0;
    virtual bool QueryFloat(const char* name, float* out) = 0;
    virtual bool QueryBool(const char* name, bool* out) = 0;
    // The array forms answer how many values the text held.
    virtual int GetFloatArray(const char* name, const float* defaults, float* out, int count, char separator) = 0;
    virtual int GetIntArray(const char* name, const int* defaults, int* out, int count, char separator) = 0;
    virtual int GetFloatArrayFill(const char* name, float defaultValue, float* out, int count, char separator) = 0;
    virtual int GetIntArrayFill(const char* name, int defaultValue, int* out, int count, char separator) = 0;
    // Nothing reads reserved; callers pass 1.
    virtual int QueryFloatArray(const char* name, float* out, int count, char separator, int reserved = 1) = 0;
    virtual int QueryIntArray(const char* name, int* out, int count, char separator, int reserved = 1) = 0;
    // The default comes before the names here, unlike IKepIniParser::GetEnum. No match: out = -1.
    virtual bool GetEnum(const char* name, int defaultValue, int* out, const char* const* names, int count) = 0;
};
