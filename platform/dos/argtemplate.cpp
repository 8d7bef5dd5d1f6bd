/*
 * Turns a ReadArgs template into ArgItems: commas separate items, "/" separates the names from
 * one-letter modifiers, and "=" separates aliases. Each modifier sets one flag through a
 * member-pointer table. A bad item makes the whole template fail, leaving `items` with the items
 * read before it. FindArgItem searches the items in order and matches names in any case.
 */
#include "argtemplate.h"

#include <utility/utility.h>

namespace dos_internal {

namespace {

// Always yields at least one part, so "" gives one empty string and "A,,B" gives an empty middle
// part; ParseItem can therefore read parts[0] safely.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

struct Modifier {
    char letter;
    bool ArgItem::*flag;
};

constexpr Modifier modifiers[] = {{'a', &ArgItem::required},
                                  {'k', &ArgItem::keyword},
                                  {'n', &ArgItem::numeric},
                                  {'s', &ArgItem::isSwitch},
                                  {'m', &ArgItem::multi}};

// A modifier must be exactly one letter in either case, so "/AK" fails. A repeated modifier such
// as "/A/A" is accepted.
bool ApplyModifier(const std::string& modifier, ArgItem& item)
{
    for (const Modifier& known : modifiers) {
        if (modifier.size() == 1 &&
            ToLower(static_cast<unsigned char>(modifier[0])) == static_cast<ULONG>(known.letter)) {
            item.*known.flag = true;
            return true;
        }
    }
    return false;
}

bool ParseItem(const std::string& text, ArgItem& item)
{
    const std::vector<std::string> parts = Split(text, '/');
    // An empty name, as in "=B", "A/" before a slash, or an empty item from ",,", rejects the
    // item.
    item.names = Split(parts[0], '=');
    for (const std::string& name : item.names) {
        if (name.empty()) {
            return false;
        }
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!ApplyModifier(parts[i], item)) {
            return false;
        }
    }
    // A switch cannot also be numeric or multiple.
    return !(item.isSwitch && (item.numeric || item.multi));
}

} // namespace

bool ParseArgTemplate(const char* argTemplate, std::vector<ArgItem>& items)
{
    if (argTemplate == nullptr) {
        return false;
    }
    items.clear();
    // An empty template succeeds with no items.
    if (argTemplate[0] == '\0') {
        return true;
    }
    bool multi = false;
    for (const std::string& text : Split(argTemplate, ',')) {
        ArgItem item;
        // Only one /M item is allowed per template.
        if (!ParseItem(text, item) || (item.multi && multi)) {
            return false;
        }
        multi = multi || item.multi;
        items.push_back(std::move(item));
    }
    return true;
}

int FindArgItem(const std::vector<ArgItem>& items, const std::string& name)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (const std::string& itemName : items[i].names) {
            // When names repeat across items, the first item wins.
            if (Stricmp(itemName.c_str(), name.c_str()) == 0) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

} // namespace dos_internal
