#include "engine/foundation/crypto/KepEncryptedFile.h"

#include "engine/foundation/crypto/KepFileCipher.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace
{

const size_t kPathSize = 260;
// Read and deciphered at a time; a multiple of the cipher block, small enough to stay in the
// processor's cache between the two.
const unsigned kChunkSize = 64 * 1024;

}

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
    // Kept: a dot in a folder name is not an extension. "Res/Script.v2/Item" has none, and taking
    // the folder's dot would open another file than the one named.
    return std::strrchr(name, '.');
}

bool KepReplaceExtension(char* out, size_t size, const char* path, const char* ext)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    if (path == nullptr || ext == nullptr)
        return false;
    const char* dot = KepFindExtensionDot(path);
    size_t stemLength = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    size_t extLength = std::strlen(ext);
    if (stemLength + 1 + extLength + 1 > size)
        return false;
    std::memcpy(out, path, stemLength);
    out[stemLength] = '.';
    std::memcpy(out + stemLength + 1, ext, extLength + 1);
    return true;
}

bool KepDecryptFile(const char* path, const char* key, KepPlainAllocator allocate, void* context)
{
    if (path == nullptr || allocate == nullptr)
        return false;
    KepFileCipher cipher;
    if (!cipher.SetKey(key))
    {
        if (key == nullptr && !KepHasDataKey())
            KepTraceA("Encrypted file %s not opened: no data key (DataKey of section Default in Save/Config.ini)\n",
                      path);
        return false;
    }
    std::unique_ptr<IKepStream> source(KepStreamFactory::OpenFromFile(path));
    if (!source)
        return false;
    unsigned size = source->GetSize();
    char padCount = 0;
    if (size > static_cast<unsigned>(INT_MAX) || (size > 0 && !source->Read(1, &padCount)))
        return false;
    // The pad byte and the size alone decide whether the file is well formed.
    int plainLength = KepFileCipher::GetPlainLength(&padCount, static_cast<int>(size));
    if (plainLength <= 0)
    {
        KepTraceA("Encrypted file %s is malformed or empty (%u bytes)\n", path, size);
        return false;
    }
    std::unique_ptr<char[]> chunkBuffer(new (std::nothrow) char[kChunkSize]);
    char* plain = chunkBuffer ? allocate(static_cast<unsigned>(plainLength), context) : nullptr;
    if (plain == nullptr)
        return false;

    // Read a chunk at a time into one small buffer, which stays in the cache and in memory the
    // process already uses, and deciphered from there into the caller's block: no second copy
    // of the whole file is ever held.
    const unsigned blockSize = KepFileCipher::BlockSize;
    char* chunk = chunkBuffer.get();
    unsigned cipherLeft = size - 1;
    unsigned written = 0;
    while (cipherLeft > 0)
    {
        unsigned count = cipherLeft < kChunkSize ? cipherLeft : kChunkSize;
        if (!source->Read(count, chunk))
            return false;
        cipherLeft -= count;
        // The last block is partly filler: all but it go straight to the caller's block.
        unsigned direct = cipherLeft > 0 ? count : static_cast<unsigned>(plainLength) - written;
        direct = direct / blockSize * blockSize;
        if (!cipher.DecryptBlocks(chunk, plain + written, static_cast<int>(direct / blockSize)))
            return false;
        written += direct;
        if (direct < count)
        {
            char last[KepFileCipher::BlockSize];
            cipher.DecryptBlocks(chunk + direct, last, 1);
            std::memcpy(plain + written, last, plainLength - written);
            written = static_cast<unsigned>(plainLength);
        }
    }
    return written == static_cast<unsigned>(plainLength);
}

IKepStream* KepOpenEncryptedFile(const char* path, const char* key)
{
    struct Target
    {
        IKepStream* stream;
    } target = { nullptr };
    KepPlainAllocator allocate = [](unsigned plainLength, void* context) -> char*
    {
        unsigned char* data = nullptr;
        Target* made = static_cast<Target*>(context);
        made->stream = KepStreamFactory::OpenWithNewMemory(plainLength, &data);
        return reinterpret_cast<char*>(data);
    };
    if (!KepDecryptFile(path, key, allocate, &target))
    {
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
