/*
 * Opens an XML item file, finds the named list in it and passes its matching child elements one by
 * one to a callback, which can end the walk by answering false.
 */
#include "client/data/items/ItemTableFile.h"

#include "client/data/items/ItemXmlReader.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <memory>

bool ForEachItemElement(const char* path, const char* listName, const char* elementName,
                        const std::function<bool(const ItemXmlReader&)>& read)
{
    // Held for the whole function, because the list, its elements and the readers all depend on
    // the parser.
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    if (!parser || parser->GetDocument() == nullptr)
    {
        KepTraceA("%s: cannot be opened or parsed\n", path);
        return false;
    }
    TiXmlNode* list = parser->FindChild(parser->GetDocument(), listName);
    if (list == nullptr)
    {
        KepTraceA("%s: has no %s\n", path, listName);
        return false;
    }
    for (TiXmlElement* element = list->FirstChildElement(elementName); element != nullptr;
         element = element->NextSiblingElement(elementName))
    {
        // Building the reader also moves the parser to this element, so a reader is meant for use
        // during its own callback only.
        ItemXmlReader reader(parser.get(), path, element);
        if (!read(reader))
            return false;
    }
    return true;
}
