#pragma once

#include "client/data/items/ItemTableFile.h"
#include "client/data/items/ItemXmlReader.h"
#include "engine/include/KepExports.h"

#include <memory>
#include <string>
#include <vector>

// The shape of every item table: the records of one category in file order, loaded once at
// start-up and read-only afterwards. Each table is a singleton behind its GetInstance.
template <class Record>
class ItemList
{
public:
    virtual ~ItemList() { Clear(); }

    // The first record in file order with that index; null when there is none.
    const Record* FindItem(int index) const
    {
        for (const Record* record : m_items)
        {
            if (record->m_index == index)
                return record;
        }
        return nullptr;
    }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Null outside 0 .. count - 1.
    const Record* GetAt(int position) const
    {
        return position >= 0 && position < GetCount() ? m_items[static_cast<size_t>(position)] : nullptr;
    }

    virtual void Clear()
    {
        for (Record* record : m_items)
            delete record;
        m_items.clear();
    }

protected:
    ItemList() {}

    typedef bool (*FieldReader)(const ItemXmlReader& reader, Record* record);

    // Reads Res/Script/Item/<file>: per element a new record with its common attributes, then
    // the category's own through readFields (may be null). The records read before a failing
    // element stay. Traces the number of records.
    bool LoadRecords(const char* file, const char* listName, const char* elementName, bool withUse,
                     FieldReader readFields)
    {
        Clear();
        std::string path = std::string("Res/Script/Item/") + file;
        bool loaded = ForEachItemElement(path.c_str(), listName, elementName,
                                         [&](const ItemXmlReader& reader)
                                         {
                                             std::unique_ptr<Record> record(new Record());
                                             if (!record->LoadCommon(reader, withUse))
                                                 return false;
                                             if (readFields != nullptr && !readFields(reader, record.get()))
                                                 return false;
                                             m_items.push_back(record.release());
                                             return true;
                                         });
        if (loaded)
            KepTraceA("%s: %d records\n", path.c_str(), GetCount());
        return loaded;
    }

    std::vector<Record*> m_items;

private:
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
};
