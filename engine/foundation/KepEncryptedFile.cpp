/*
 * Turns enciphered files into plain memory streams. KepOpenEncryptedFileExt swaps the extension
 * and passes on to KepOpenEncryptedFile, which gives KepDecryptFile an allocator that makes the
 * stream once the plain length is known. A file is one pad-count byte followed by the cipher data.
 */
#include "KepEncryptedFile.h"

#include "KepExports.h"
#include "KepFactories.h"
#include "KepFileCipher.h"
#include "IKepStream.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace
{

const size_t kPathSize = 260;
// Read and deciphered at a time; a multiple of the cipher block.
const unsigned kChunkSize = 65536;

}

// Null when the last path part has no dot. A name that begins with its only dot, such as ".cfg",
// counts as all extension.
const char* KepFindExtensionDot(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* name = path;
    for (const char* cursor = path; *cursor != '\0'; ++cursor)
    {
        if (*cursor == '/' || *cursor == '\\')
            name = cursor + 1;
    }
    // A dot in a folder name is not an extension: "Res/Script.v2/Item" has none.
    return std::strrchr(name, '.');
}

bool KepReplaceExtension(char* out, size_t size, const char* path, const char* ext)
{
    if (out == nullptr || size == 0)
        return false;
    // Cleared before path is read, so a failure leaves an empty string; for the same reason out
    // must not be the buffer that holds path.
    out[0] = '\0';
    if (path == nullptr || ext == nullptr)
        return false;
    const char* dot = KepFindExtensionDot(path);
    size_t stemLength = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    size_t extLength = std::strlen(ext);
    // One byte each for the dot and the terminator: "Item.txt" with ext "dat" needs 4 + 1 + 3 + 1
    // = 9 bytes. The extension is passed without its dot.
    if (stemLength + 1 + extLength + 1 > size)
        return false;
    std::memcpy(out, path, stemLength);
    out[stemLength] = '.';
    std::memcpy(out + stemLength + 1, ext, extLength + 1);
    return true;
}

// The allocator runs at most once, after the length check. When false comes back later than that,
// the block is still the caller's to free and may be partly filled.
bool KepDecryptFile(const char* path, const char* key, KepPlainAllocator allocate, void* context)
{
    if (path == nullptr || allocate == nullptr)
        return false;
    KepFileCipher cipher;
    if (!cipher.SetKey(key))
    {
        if (key == nullptr && !KepHasDataKey())
            KepTraceA("Encrypted file %s not opened: no data key (DataKey of section Default in Save/Config.ini)\n", path);
        return false;
    }
    std::unique_ptr<IKepStream> source(KepStreamFactory::OpenFromFile(path));
    if (!source)
        return false;
    unsigned size = source->GetSize();
    char padCount = 0;
    // The cipher takes lengths as int, hence the upper limit.
    if (size > static_cast<unsigned>(INT_MAX) || (size > 0 && !source->Read(1, &padCount)))
        return false;
    // The pad byte and the size alone decide whether the file is well formed.
    int plainLength = KepFileCipher::GetPlainLength(&padCount, static_cast<int>(size));
    if (plainLength <= 0)
    {
        KepTraceA("Encrypted file %s is malformed or empty (%u bytes)\n", path, size);
        return false;
    }
    std::unique_ptr<char[]> chunkBuffer(new (std::nothrow) char[1 + kChunkSize]);
    char* header = chunkBuffer.get();
    char* plain = header ? allocate(static_cast<unsigned>(plainLength), context) : nullptr;
    if (plain == nullptr)
        return false;

    // Deciphered a chunk at a time straight into the caller's block: no second copy of the
    // whole file is ever held.
    unsigned cipherLeft = size - 1;
    int written = 0;
    while (cipherLeft > 0)
    {
        unsigned chunk = cipherLeft < kChunkSize ? cipherLeft : kChunkSize;
        if (!source->Read(chunk, header + 1))
            return false;
        cipherLeft -= chunk;
        // Every chunk but the last is all plain text. With 65,552 cipher bytes and a plain length
        // of 65,546, the first chunk yields 65,536 bytes and the last, of 16, yields 10.
        int chunkPlain = cipherLeft > 0 ? static_cast<int>(chunk) : plainLength - written;
        // The chunk read as a file of its own: the pad count applies to the last one only.
        header[0] = cipherLeft > 0 ? 0 : padCount;
        if (cipher.Decrypt(header, static_cast<int>(chunk) + 1, plain + written, chunkPlain) != chunkPlain)
            return false;
        written += chunkPlain;
    }
    return written == plainLength;
}

IKepStream* KepOpenEncryptedFile(const char* path, const char* key)
{
    struct Target
    {
        IKepStream* stream;
    } target = {nullptr};
    // A lambda without captures converts to the plain function pointer needed, so the stream
    // travels out through context.
    KepPlainAllocator allocate = [](unsigned plainLength, void* context) -> char* {
        unsigned char* data = nullptr;
        Target* made = static_cast<Target*>(context);
        made->stream = KepStreamFactory::OpenWithNewMemory(plainLength, &data);
        return reinterpret_cast<char*>(data);
    };
    if (!KepDecryptFile(path, key, allocate, &target))
    {
        // Null if the failure came before the allocation, which delete accepts.
        delete target.stream;
        return nullptr;
    }
    return target.stream;
}

IKepStream* KepOpenEncryptedFileExt(const char* path, const char* ext, const char* key)
{
    char changedPath[kPathSize];
    if (!KepReplaceExtension(changedPath, sizeof(changedPath), path, ext))
    {
        KepTraceA("Encrypted file path too long or missing\n");
        return nullptr;
    }
    return KepOpenEncryptedFile(changedPath, key);
}
