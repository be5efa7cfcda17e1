/*
 * Collects entries and lays them out as a ZIP archive in memory. Building makes one pass over the
 * entries, writing each local header and body to the archive while gathering the matching
 * directory record in a second string. The directory and the end record follow after the last
 * body. Since building changes no stored state, more entries can be added afterwards and the
 * archive built again.
 */
#include "tests/support/files/ZipWriter.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace
{

void Put16(std::string* out, unsigned value)
{
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string* out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}

void ZipWriter::Add(const Entry& entry)
{
    m_entries.push_back(entry);
}

void ZipWriter::AddStored(const std::string& name, const std::string& data)
{
    Entry entry;
    entry.name = name;
    entry.data = data;
    Add(entry);
}

void ZipWriter::AddDeflated(const std::string& name, const std::string& data)
{
    Entry entry;
    entry.name = name;
    entry.data = data;
    entry.method = 8;
    Add(entry);
}

void ZipWriter::AddFolder(const std::string& name)
{
    AddStored(name, std::string());
}

std::string ZipWriter::Deflate(const std::string& data)
{
    z_stream zip;
    std::memset(&zip, 0, sizeof(zip));
    // Negative window bits ask zlib for a raw stream, without its header and checksum.
    deflateInit2(&zip, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings made above, so it comes after deflateInit2. With room
    // for the worst case, a single Z_FINISH call can complete the stream.
    std::string out(deflateBound(&zip, static_cast<uLong>(data.size())) + 16, '\0');
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zip.avail_in = static_cast<uInt>(data.size());
    zip.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zip.avail_out = static_cast<uInt>(out.size());
    deflate(&zip, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes actually produced.
    out.resize(zip.total_out);
    deflateEnd(&zip);
    return out;
}

unsigned ZipWriter::Crc32(const std::string& data)
{
    return static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string ZipWriter::Build() const
{
    std::string archive;
    std::string directory;
    for (const Entry& entry : m_entries)
    {
        std::string body = entry.method == 8 ? Deflate(entry.data) : entry.data;
        // The cut comes before the headers are written, so they record the shortened size. A limit
        // at or above the body's length changes nothing.
        if (entry.cutCompressedTo >= 0 && static_cast<size_t>(entry.cutCompressedTo) < body.size())
            body.resize(static_cast<size_t>(entry.cutCompressedTo));
        // The checksum covers the data before compression or cutting. Flipping one bit guarantees
        // a mismatch.
        unsigned crc = Crc32(entry.data) ^ (entry.wrongCrc ? 0x00010000u : 0u);
        // Taken before the local header is added, because the directory must point at its first
        // byte. A 30-byte header, a 1-byte name and 3 stored bytes put the second entry at 34.
        unsigned offset = static_cast<unsigned>(archive.size());

        Put32(&archive, 0x04034b50);
        Put16(&archive, 20);
        Put16(&archive, entry.flags);
        Put16(&archive, entry.method);
        Put16(&archive, 0);
        Put16(&archive, 0x5021);
        Put32(&archive, crc);
        Put32(&archive, static_cast<unsigned>(body.size()));
        // The full data size is kept even when the body was cut.
        Put32(&archive, static_cast<unsigned>(entry.data.size()));
        Put16(&archive, static_cast<unsigned>(entry.name.size()));
        Put16(&archive, static_cast<unsigned>(entry.extra.size()));
        archive += entry.name;
        archive += entry.extra;
        archive += body;

        // The directory record repeats the local header's values, so both describe the entry
        // alike, damage included.
        Put32(&directory, 0x02014b50);
        Put16(&directory, 20);
        Put16(&directory, 20);
        Put16(&directory, entry.flags);
        Put16(&directory, entry.method);
        Put16(&directory, 0);
        Put16(&directory, 0x5021);
        Put32(&directory, crc);
        Put32(&directory, static_cast<unsigned>(body.size()));
        Put32(&directory, static_cast<unsigned>(entry.data.size()));
        Put16(&directory, static_cast<unsigned>(entry.name.size()));
        Put16(&directory, static_cast<unsigned>(entry.extra.size()));
        // Comment length, disk number and attributes are all zero.
        Put16(&directory, 0);
        Put16(&directory, 0);
        Put16(&directory, 0);
        Put32(&directory, 0);
        Put32(&directory, offset);
        directory += entry.name;
        directory += entry.extra;
    }
    // Must be read before the directory is appended, as the end record needs the place where it
    // starts.
    unsigned directoryOffset = static_cast<unsigned>(archive.size());
    archive += directory;
    Put32(&archive, 0x06054b50);
    Put16(&archive, 0);
    Put16(&archive, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same in a
    // single-file archive.
    Put16(&archive, static_cast<unsigned>(m_entries.size()));
    Put16(&archive, static_cast<unsigned>(m_entries.size()));
    Put32(&archive, static_cast<unsigned>(directory.size()));
    Put32(&archive, directoryOffset);
    // The length field has 16 bits, so a comment may hold at most 65535 bytes for the two to
    // agree.
    Put16(&archive, static_cast<unsigned>(m_comment.size()));
    archive += m_comment;
    return archive;
}

bool ZipWriter::WriteTo(const std::string& path) const
{
    std::string archive = Build();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // Success needs both a full write and a clean close; the close runs either way.
    bool ok = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    return std::fclose(file) == 0 && ok;
}
