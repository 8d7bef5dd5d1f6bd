// ReadArgs templates such as "INPUT/A,ANTIALIAS/N".
#pragma once

#include <string>
#include <vector>

namespace dos_internal {

struct ArgItem {
    std::vector<std::string> names; // the keyword and its aliases ("A=B")
    bool required = false;          // /A
    bool keyword = false;           // /K: given only with its keyword
    bool numeric = false;           // /N
    bool isSwitch = false;          // /S
    bool multi = false;             // /M
};

// False for a template ReadArgs cannot follow.
bool ParseArgTemplate(const char* argTemplate, std::vector<ArgItem>& items);
// The item one of whose names is `name` (any case), or -1.
int FindArgItem(const std::vector<ArgItem>& items, const std::string& name);

} // namespace dos_internal
