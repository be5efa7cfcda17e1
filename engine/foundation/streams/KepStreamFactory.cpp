/*
 * Creates the engine's streams over files, memory blocks and encrypted files, and answers null
 * when a file or memory stream cannot be made. For the streams built here, the caller receives the
 * only pointer and has to delete the stream.
 */
#include "engine/include/KepFactories.h"

#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/crypto/KepEncryptedFile.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/foundation/streams/KepMemStream.h"
#include "engine/include/KepExports.h"

#include <climits>
#include <new>

namespace
{

IKepStream* OpenFileStream(const char* path, unsigned mode)
{
    FileStream* stream = new (std::nothrow) FileStream;
    if (stream == nullptr)
        return nullptr;
    // An Open that answers true but leaves another status than StreamOk counts as a failure too.
    if (!stream->Open(path, mode) || stream->GetStatus() != IKepStream::StreamOk)
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

}

IKepStream* KepStreamFactory::CreateFileA(const char* path)
{
    return OpenFileStream(path, 1);
}

IKepStream* KepStreamFactory::OpenFromFile(const char* path)
{
    // Once the engine has set up its resources every data file comes through the search path.
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (manager != nullptr)
        return manager->OpenFile(path);
    return OpenFileStream(path, 0);
}

// The block stays the caller's and must outlive the stream, which reads it in place.
IKepStream* KepStreamFactory::OpenFromMemory(unsigned char* data, unsigned size)
{
    // Attach takes an int, so a larger size would arrive there as negative.
    if (size > static_cast<unsigned>(INT_MAX))
        return nullptr;
    KepMemStream* stream = new (std::nothrow) KepMemStream;
    if (stream == nullptr)
        return nullptr;
    if (!stream->Attach(reinterpret_cast<char*>(data), static_cast<int>(size)))
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

// The new block is not cleared, and deleting the stream frees it, so the pointer in outData must
// not be used after that. On failure outData is left untouched.
IKepStream* KepStreamFactory::OpenWithNewMemory(unsigned size, unsigned char** outData)
{
    if (size > static_cast<unsigned>(INT_MAX))
        return nullptr;
    KepMemStream* stream = new (std::nothrow) KepMemStream;
    if (stream == nullptr)
        return nullptr;
    char* data = nullptr;
    if (!stream->Allocate(static_cast<int>(size), &data))
    {
        delete stream;
        return nullptr;
    }
    if (outData != nullptr)
        *outData = reinterpret_cast<unsigned char*>(data);
    return stream;
}

IKepStream* KepStreamFactory::OpenFromEncryptedFile(const char* path, const char* key)
{
    return KepOpenEncryptedFile(path, key);
}

IKepStream* KepStreamFactory::OpenFromEncryptedFileExt(const char* path, const char* ext, const char* key)
{
    return KepOpenEncryptedFileExt(path, ext, key);
}

KepStreamFactory& KepStreamFactory::operator=(const KepStreamFactory&)
{
    return *this;
}
