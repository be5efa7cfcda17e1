#pragma once

#include "engine/include/KepPlatform.h"

class IKepStream;
class IKepTextTable;
class IKepIniParser;
class IKepXmlParser;

// Each function returns a new stream that the caller deletes, or null.
class KEP_ENGINE_API KepStreamFactory
{
public:
    // Exported like the interfaces' assignment; there is nothing to copy.
    KepStreamFactory& operator=(const KepStreamFactory& other);
    // The factory's own name, not the Win32 function: inside this class call that one as ::CreateFileA.
    static IKepStream* CreateFileA(const char* path);
    // Through the engine's search path (loose files and .res packs) once the engine exists.
    static IKepStream* OpenFromFile(const char* path);
    // Reads the caller's buffer, which is neither copied nor freed.
    static IKepStream* OpenFromMemory(unsigned char* data, unsigned size);
    // The stream owns the new buffer; the caller fills it through outData.
    static IKepStream* OpenWithNewMemory(unsigned size, unsigned char** outData);
    // A null key uses the default key.
    static IKepStream* OpenFromEncryptedFile(const char* path, const char* key);
    // Replaces everything after the file name's last '.' by ext first (a '.' in a folder name is
    // no extension: kept, so a folder such as Res/Script.v2 never turns the path into another
    // file), or appends "." and ext to a name without one.
    static IKepStream* OpenFromEncryptedFileExt(const char* path, const char* ext, const char* key);
};

// Null on failure, and a failed load deletes the table, also one the caller passed in: callers
// always take the result in place of the table they passed. Create leaves a passed table alone
// only when its files do not open.
class KEP_ENGINE_API KepTextTableFactory
{
public:
    // Exported like the interfaces' assignment; there is nothing to copy.
    KepTextTableFactory& operator=(const KepTextTableFactory& other);
    static IKepTextTable* CreateFromXML(IKepTextTable* table, const char* path, const char* language);
    static IKepTextTable* Create(IKepTextTable* table, const char* keyPath, const char* textPath, const char* language);
};

// The caller deletes the parser, and before any stream it handed in.
class KEP_ENGINE_API IKepIniParserFactory
{
public:
    // Exported like the interfaces' assignment; there is nothing to copy.
    IKepIniParserFactory& operator=(const IKepIniParserFactory& other);
    static IKepIniParser* OpenFromFile(const char* path, int allowDuplicateSections);
    // The stream stays the caller's and must outlive the parser.
    static IKepIniParser* OpenFromStream(IKepStream* stream, int allowDuplicateSections);
};

// The caller deletes the parser.
class KEP_ENGINE_API IKepXmlParserFactory
{
public:
    // Exported like the interfaces' assignment; there is nothing to copy.
    IKepXmlParserFactory& operator=(const IKepXmlParserFactory& other);
    // With ext the file is read as an encrypted file under that extension.
    static IKepXmlParser* OpenFromFile(const char* path, const char* ext);
    static IKepXmlParser* OpenFromMemory(char* text);
};
