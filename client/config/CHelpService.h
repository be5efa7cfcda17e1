#pragma once

#include <map>
#include <string>

// One help topic: the text-table keys of its title and first page, and its page count.
struct CHelpItem
{
    int m_pageCount;
    std::string m_titleKey;
    std::string m_contentKey;

    // The text n places after the content key; null when the table has none.
    const wchar_t* GetPageText(int n) const;
};

// Help topics by keyword, from the help index.
class CHelpService
{
public:
    static CHelpService* GetInstance();

    // False when the file, its document or its "HelpList" is missing, or at the first item
    // without a keyword, title, content or a page count of 1 or more (items before it stay).
    bool Load(const char* path);
    const CHelpItem* FindItem(const char* keyword) const;
    void Clear() { m_items.clear(); }

private:
    CHelpService() {}
    CHelpService(const CHelpService&) = delete;
    CHelpService& operator=(const CHelpService&) = delete;

    std::map<std::string, CHelpItem> m_items;
};
