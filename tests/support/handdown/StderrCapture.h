#pragma once

#include "tests/support/files/TempDirectory.h"

#include <cstdio>
#include <io.h>
#include <string>

// Standard error written to a file of its own while the capture lives (header only), for the
// lines automated runs read there (KORVEL_NO_MODAL_BOXES is set for every test program). Text()
// reads what came so far; the stream goes back to where it went when the capture goes.
class StderrCapture
{
public:
    StderrCapture() : m_path(m_folder.Join("stderr.txt"))
    {
        std::fflush(stderr);
        m_saved = _dup(_fileno(stderr));
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (file != nullptr)
        {
            _dup2(_fileno(file), _fileno(stderr));
            std::fclose(file);
        }
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        if (m_saved >= 0)
        {
            _dup2(m_saved, _fileno(stderr));
            _close(m_saved);
        }
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() const
    {
        std::fflush(stderr);
        return TempDirectory::ReadFile(m_path);
    }

private:
    TempDirectory m_folder;
    std::string m_path;
    int m_saved = -1;
};
