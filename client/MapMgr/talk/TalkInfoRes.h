#pragma once

#include <memory>
#include <string>
#include <vector>

// One quest talk line of "Res/Script/Text/Text_Quest.xml": the map's talk command copies the
// records its labels name when a map is built.
struct TalkInfo
{
    int m_index = -1;
    // Matched exactly, case included.
    std::string m_label;
    // In the client's language.
    std::wstring m_text;
    // Picture indices left, middle and right.
    int m_leftImg = -1;
    int m_middleImg = -1;
    int m_rightImg = -1;
};

// The quest talk lines, read once at start-up.
class TalkInfoRes
{
public:
    static TalkInfoRes* GetInstance();

    // Empties the table, then reads the file: true when it was read to its end; false when it
    // cannot be opened, has no TalkList or a Talk misses an attribute (reported; the lines before
    // it stay).
    bool LoadTalkList();
    void Clear();

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const TalkInfo* GetRecord(int n) const;
    // The first line whose LABEL equals label exactly; null when none or for a null label.
    const TalkInfo* FindByLabel(const char* label) const;

private:
    TalkInfoRes() = default;

    std::vector<std::unique_ptr<TalkInfo>> m_records;
};
