#pragma once

#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <memory>
#include <vector>

// What the map mode's XML tables share: the encrypted file's list element, one record made per
// element of the record name and read by readRecord (which reports what it misses and answers
// false). The load stops at the first record that fails; the records before it stay.
template <class Record, class ReadRecord>
bool LoadMapTableXml(const char* path, const char* listName, const char* recordName,
                     std::vector<std::unique_ptr<Record>>* records, ReadRecord readRecord)
{
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    if (!parser)
        return false;
    TiXmlNode* list = parser->FindChild(parser->GetDocument(), listName);
    if (list == nullptr)
        return false;
    for (TiXmlElement* element = list->FirstChildElement(recordName); element != nullptr;
         element = element->NextSiblingElement(recordName))
    {
        std::unique_ptr<Record> record(new Record());
        if (!readRecord(parser.get(), element, record.get()))
            return false;
        records->push_back(std::move(record));
    }
    return true;
}

// The lookup by index the enemy and monster tables share: the first record whose m_index is key.
template <class Record>
const Record* FindRecordByIndex(const std::vector<std::unique_ptr<Record>>& records, int key)
{
    for (const std::unique_ptr<Record>& record : records)
    {
        if (record->m_index == key)
            return record.get();
    }
    return nullptr;
}

// The record at position n in file order; null outside the table.
template <class Record>
const Record* RecordAt(const std::vector<std::unique_ptr<Record>>& records, int n)
{
    return n >= 0 && n < static_cast<int>(records.size()) ? records[static_cast<size_t>(n)].get() : nullptr;
}
