#pragma once

#include <map>
#include <string>

// The emoticons of the chat: a text typed exactly turns into an emotion type and a motion.
class CEmotionList
{
public:
    static CEmotionList* GetInstance();

    CEmotionList();
    virtual ~CEmotionList();

    bool Load(const char* path, const char* languageSuffix);
    static int ParseType(const wchar_t* typeText);
    int GetEmotionType(const wchar_t* text) const;
    const char* GetEmotionMotion(const wchar_t* text) const;
    void Clear() { m_emoticons.clear(); }

private:
    std::map<std::wstring, int> m_emoticons;
};
