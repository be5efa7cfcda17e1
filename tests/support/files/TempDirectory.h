#pragma once

#include <string>

// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes. Paths use '/' and are absolute.
class TempDirectory
{
public:
    TempDirectory();
    ~TempDirectory();

    const std::string& Path() const { return m_path; }
    // relativePath below the directory; folders on the way are made.
    std::string Join(const std::string& relativePath) const;
    bool WriteFile(const std::string& relativePath, const std::string& bytes) const;
    bool MakeFolder(const std::string& relativePath) const;

    static std::string ReadFile(const std::string& path);

private:
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    std::string m_path;
};

// Makes a directory current for its lifetime.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::string& path);
    ~ScopedCurrentDirectory();

private:
    std::string m_previous;
};
