#pragma once

#include <memory>
#include <string>
#include <vector>

// One line of a talk script: three picture indices and up to 32 texts.
struct TalkScriptLine
{
    enum
    {
        MaxTexts = 32,
    };

    int m_left = -1;
    int m_middle = -1;
    int m_right = -1;
    std::vector<std::string> m_texts;
};

// One talk script file: its label and its lines in file order.
struct TalkScript
{
    std::string m_label;
    std::vector<TalkScriptLine> m_lines;
};

// The tutorials' talk scripts, named by an index file, and the cursor (script, line) the
// tutorial moves while it shows the talk.
class TalkScriptMgr
{
public:
    static TalkScriptMgr* GetInstance();

    // Clears, then reads the index and every script file it names; a missing index loads none,
    // a script file that cannot be opened or has no Default section is skipped.
    void LoadIndex(const char* indexPath);
    void LoadTalkFile(const char* path);
    // Deletes every script; the cursor goes inactive with them.
    void Clear();

    // Makes the first script labelled label (ignoring case) current at its first line; false,
    // the cursor unchanged, when none is.
    bool SelectTalk(const char* label);
    // The next line of the current script; inactive after its last.
    void NextLine();
    // Text n of the current line; null while inactive or past the line's texts.
    const char* GetLineText(int n) const;
    // The current line's pictures; all -1 while inactive.
    void GetLinePictures(int* left, int* middle, int* right) const;

    bool IsActive() const { return m_active; }
    int GetScriptCount() const { return static_cast<int>(m_scripts.size()); }
    const TalkScript* GetScript(int n) const;

private:
    TalkScriptMgr() = default;
    const TalkScriptLine* CurrentLine() const;

    std::vector<std::unique_ptr<TalkScript>> m_scripts;
    bool m_active = false;
    int m_currentScript = -1;
    int m_currentLine = 0;
};
