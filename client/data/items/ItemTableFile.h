#pragma once

#include <functional>

class ItemXmlReader;

// Opens an item file ("set" form), takes the document's child listName and hands each of its
// elements named elementName, in order, to read. False when the file cannot be opened or parsed,
// when listName is missing, or as soon as read answers false; true otherwise, also for an empty
// list.
bool ForEachItemElement(const char* path, const char* listName, const char* elementName,
                        const std::function<bool(const ItemXmlReader&)>& read);
