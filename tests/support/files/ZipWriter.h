#pragma once

#include <string>
#include <vector>

// Writes ZIP archives byte by byte for pack tests, including the damaged ones: each entry can
// carry its own method number, a wrong CRC, a cut compressed stream or an extra field.
class ZipWriter
{
public:
    struct Entry
    {
        std::string name;
        std::string data;
        // 0 stored, 8 deflated by the writer; any other number stores the bytes under it.
        unsigned short method = 0;
        unsigned short flags = 0;
        bool wrongCrc = false;
        // Keeps only this many compressed bytes (the headers agree with the cut size); -1 keeps all.
        int cutCompressedTo = -1;
        std::string extra;
    };

    void Add(const Entry& entry);
    void AddStored(const std::string& name, const std::string& data);
    void AddDeflated(const std::string& name, const std::string& data);
    // A folder record: name ending in '/', both sizes 0.
    void AddFolder(const std::string& name);
    void SetComment(const std::string& comment) { m_comment = comment; }

    std::string Build() const;
    // False when the file cannot be written.
    bool WriteTo(const std::string& path) const;

    // Raw deflate of data (no zlib header), as packs hold it.
    static std::string Deflate(const std::string& data);
    static unsigned Crc32(const std::string& data);

private:
    std::vector<Entry> m_entries;
    std::string m_comment;
};
