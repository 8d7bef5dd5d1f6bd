// ReadArgs: keywords first ("KEY value", "KEY=value", switches), then the remaining
// words fill the other items in template order; a /M item takes what the required
// items after it leave over. Results go into a copy of the array, which replaces the
// caller's only when the whole parse succeeded.
#include "argline.h"
#include "argtemplate.h"
#include "dos_private.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <limits>

using namespace dos_internal;

// Deques hold every value the array points to, because emplace_back on a deque never moves earlier
// elements: the string, number and list pointers stored into the array stay valid until the store
// is deleted.
struct RDArgsPrivate {
    std::deque<std::string> strings;
    std::deque<LONG> numbers;
    std::deque<std::vector<char*>> stringLists;
    std::deque<std::vector<LONG*>> numberLists;
    bool ownsArgs = false; // ReadArgs made the RDArgs itself, so FreeArgs deletes it
};

namespace {

// Kept apart from values because a switch is given without any value.
struct ItemValues {
    bool given = false;
    std::vector<std::string> values;
};

class ArgParse {
public:
    // items_ is only a reference, so the template items must outlive the parse; values_ has one
    // entry per item, at the same index.
    explicit ArgParse(const std::vector<ArgItem>& items) : items_(items), values_(items.size()) {}

    // 0, or the IoErr code of the failure.
    LONG Parse(const std::vector<ArgWord>& words)
    {
        // Words that are not keywords, in line order, for FillPositional once every keyword has
        // been taken.
        std::vector<std::string> positional;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const ArgWord& word = words[i];
            int item = -1;
            // "FROM=a" gives "a" to FROM; if the text before "=" names no item, the whole word is
            // tried as a keyword, and otherwise it is positional.
            if (!word.quoted && word.equals != std::string::npos &&
                (item = FindArgItem(items_, word.text.substr(0, word.equals))) >= 0) {
                if (items_[item].isSwitch) {
                    return ERROR_TOO_MANY_ARGS;
                }
                if (!Give(item, word.text.substr(word.equals + 1))) {
                    return ERROR_TOO_MANY_ARGS;
                }
            } else if (!word.quoted && (item = FindArgItem(items_, word.text)) >= 0) {
                if (!items_[item].isSwitch && i + 1 >= words.size()) {
                    return ERROR_KEY_NEEDS_ARG;
                }
                // The next word is taken as the value even if it is quoted or is itself a keyword,
                // so "FROM TO" gives FROM the value "TO".
                if (!Give(item, items_[item].isSwitch ? std::string() : words[++i].text)) {
                    return ERROR_TOO_MANY_ARGS;
                }
            } else {
                positional.push_back(word.text);
            }
        }
        // Filling runs only after all keywords are in, so a keyword may stand anywhere on the
        // line.
        if (!FillPositional(positional)) {
            return ERROR_TOO_MANY_ARGS;
        }
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].required && !values_[i].given) {
                return ERROR_REQUIRED_ARG_MISSING;
            }
        }
        return 0;
    }

    // 0, or the IoErr code; `array` gets only the items that were given.
    LONG Store(RDArgsPrivate& store, std::vector<IPTR>& array)
    {
        // Items that were not given are skipped, so their slots keep the values already in the
        // array copy.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!values_[i].given) {
                continue;
            }
            if (items_[i].isSwitch) {
                array[i] = ToIPTR(DOSTRUE);
            } else if (items_[i].multi && items_[i].numeric) {
                // A NULL-terminated array of LONG pointers; a bad number fails the whole store.
                std::vector<LONG*>& list = store.numberLists.emplace_back();
                for (const std::string& value : values_[i].values) {
                    LONG* number = AddNumber(store, value);
                    if (number == nullptr) {
                        return ERROR_BAD_NUMBER;
                    }
                    list.push_back(number);
                }
                list.push_back(nullptr);
                array[i] = ToIPTR(list.data());
            } else if (items_[i].multi) {
                std::vector<char*>& list = store.stringLists.emplace_back();
                for (const std::string& value : values_[i].values) {
                    list.push_back(store.strings.emplace_back(value).data());
                }
                list.push_back(nullptr);
                array[i] = ToIPTR(list.data());
            } else if (items_[i].numeric) {
                // A non-/M item has exactly one value here, because Give refuses a second one.
                LONG* number = AddNumber(store, values_[i].values.front());
                if (number == nullptr) {
                    return ERROR_BAD_NUMBER;
                }
                array[i] = ToIPTR(number);
            } else {
                array[i] = ToIPTR(store.strings.emplace_back(values_[i].values.front()).data());
            }
        }
        return 0;
    }

private:
    // False when a single item gets a second value.
    bool Give(int item, const std::string& value)
    {
        ItemValues& values = values_[static_cast<std::size_t>(item)];
        // A /M item takes repeats, so "FILES=a FILES=b" collects both.
        if (values.given && !items_[static_cast<std::size_t>(item)].multi) {
            return false;
        }
        values.given = true;
        if (!items_[static_cast<std::size_t>(item)].isSwitch) {
            values.values.push_back(value);
        }
        return true;
    }

    // False when words are left over.
    bool FillPositional(const std::vector<std::string>& words)
    {
        // Open slots are items that are neither switches nor /K and are still unfilled, plus /M
        // items even when a keyword already gave them values.
        std::vector<int> open;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i].isSwitch && !items_[i].keyword &&
                (!values_[i].given || items_[i].multi)) {
                open.push_back(static_cast<int>(i));
            }
        }
        std::size_t next = 0;
        for (std::size_t slot = 0; slot < open.size() && next < words.size(); ++slot) {
            const int item = open[slot];
            if (!items_[static_cast<std::size_t>(item)].multi) {
                Give(item, words[next++]);
                continue;
            }
            // Example: with "FROM/M,TO/A" and the words a b c, one required item follows FROM, so
            // FROM takes a and b and TO gets c.
            std::size_t requiredAfter = 0;
            for (std::size_t later = slot + 1; later < open.size(); ++later) {
                requiredAfter += items_[static_cast<std::size_t>(open[later])].required ? 1 : 0;
            }
            while (words.size() - next > requiredAfter) {
                Give(item, words[next++]);
            }
        }
        // Too few words is not a failure here; missing required items are caught afterwards in
        // Parse.
        return next == words.size();
    }

    // The sign-then-digit check stops strtoll from skipping leading spaces and rejects empty text;
    // the range check rejects values that fit long long but not LONG.
    static LONG* AddNumber(RDArgsPrivate& store, const std::string& text)
    {
        const char* start = text.c_str();
        if (*start == '+' || *start == '-') {
            ++start;
        }
        if (*start < '0' || *start > '9') {
            return nullptr;
        }
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || value < std::numeric_limits<LONG>::min() ||
            value > std::numeric_limits<LONG>::max()) {
            return nullptr;
        }
        return &store.numbers.emplace_back(static_cast<LONG>(value));
    }

    const std::vector<ArgItem>& items_;
    std::vector<ItemValues> values_;
};

// The whole parse; false with the IoErr code in `error`.
bool ParseInto(CONST_STRPTR argTemplate, IPTR* array, const RDArgs* args, RDArgsPrivate& store,
               LONG& error)
{
    std::vector<ArgItem> items;
    if (array == nullptr || !ParseArgTemplate(argTemplate, items)) {
        error = ERROR_BAD_TEMPLATE;
        return false;
    }
    // A filled RDA_Source buffer is split into words; otherwise ProgramArgWords supplies the
    // words.
    const bool fromLine = args != nullptr && args->RDA_Source.CS_Buffer != nullptr;
    ArgParse parse(items);
    error = parse.Parse(fromLine ? SplitCommandLine(args->RDA_Source) : ProgramArgWords());
    // The copy has items.size() entries, so the caller's array must have at least that many, and
    // it starts from the caller's defaults.
    std::vector<IPTR> result(array, array + items.size());
    if (error == 0) {
        error = parse.Store(store, result);
    }
    if (error != 0) {
        return false;
    }
    // The caller's array changes only here, after parse and store have both succeeded.
    std::copy(result.begin(), result.end(), array);
    return true;
}

} // namespace

void SetProgramArguments(int argc, const char* const* argv)
{
    OrNoFreeStore([&] { SetArgWords(argc, argv); });
}

RDArgs* ReadArgs(CONST_STRPTR argTemplate, IPTR* array, RDArgs* args)
{
    return OrNoFreeStore(nullptr, [&]() -> RDArgs* {
        // If the parse fails, unique_ptr frees the store along with whatever was put into it.
        auto store = std::make_unique<RDArgsPrivate>();
        LONG error = 0;
        if (!ParseInto(argTemplate, array, args, *store, error)) {
            SetError(error);
            return nullptr;
        }
        // When the caller passes an RDArgs, its earlier store is deleted, so pointers from a
        // previous ReadArgs on it stop being valid.
        if (args == nullptr) {
            args = new RDArgs;
            store->ownsArgs = true;
        }
        delete args->RDA_Private;
        args->RDA_Private = store.release();
        return args;
    });
}

void FreeArgs(RDArgs* args)
{
    if (args == nullptr) {
        return;
    }
    // ownsArgs has to be read before the store that holds it is deleted.
    const bool owned = args->RDA_Private != nullptr && args->RDA_Private->ownsArgs;
    delete args->RDA_Private;
    args->RDA_Private = nullptr;
    if (owned) {
        delete args;
    }
}
