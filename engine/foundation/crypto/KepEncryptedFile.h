#pragma once

#include <cstddef>

class IKepStream;

// Reads an encrypted "set" file whole through KepStreamFactory::OpenFromFile and answers a
// memory stream over its plain bytes, or null. A null key takes the data key.
IKepStream* KepOpenEncryptedFile(const char* path, const char* key);
// The same for path with its extension replaced by ext.
IKepStream* KepOpenEncryptedFileExt(const char* path, const char* ext, const char* key);

// Returns the block that takes plainLength plain bytes, or null.
typedef char* (*KepPlainAllocator)(unsigned plainLength, void* context);
// The reader under both: deciphers path into the block that allocate returns (which stays the
// caller's, also on failure). False for a missing key or file, a malformed file or a failed read.
bool KepDecryptFile(const char* path, const char* key, KepPlainAllocator allocate, void* context);

// path with everything after the last '.' of its file name replaced by ext, or ".ext" appended
// when the file name has none. False (out empty) when the result does not fit in size.
bool KepReplaceExtension(char* out, size_t size, const char* path, const char* ext);
// The position of the last '.' of path's file name part, or null.
const char* KepFindExtensionDot(const char* path);
