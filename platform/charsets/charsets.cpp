// Character sets by IANA MIBenum, converted with iconv. A conversion either succeeds
// as a whole or leaves nothing behind: a text is converted completely before any of it
// reaches the caller.
#include <cerrno>
#include <charsets/charsets.h>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <limits>
#include <locale.h>
#include <string>

namespace {

// Each entry ties a MIBenum to the name handed to iconv; alias slots left out of an initialiser
// stay null, and CharsetOfName skips them.
struct Charset {
    ULONG mib;
    const char* name; // IANA's preferred name, which iconv also knows
    // Other spellings, upper case without punctuation, as Normalise makes them.
    const char* aliases[8];
};

constexpr Charset charsets[] = {
    {106, "UTF-8", {"UTF8"}},
    {4, "ISO-8859-1", {"ISO88591", "LATIN1", "L1", "ISOIR100", "CP819", "IBM819"}},
    {111, "ISO-8859-15", {"ISO885915", "LATIN9", "LATIN0"}},
    {3,
     "US-ASCII",
     {"USASCII", "ASCII", "ANSIX341968", "ANSIX341986", "ISO646US", "US", "CP367", "IBM367"}},
    {2252, "WINDOWS-1252", {"WINDOWS1252", "CP1252"}},
    {5, "ISO-8859-2", {"ISO88592", "LATIN2", "L2", "ISOIR101"}},
    {2084, "KOI8-R", {"KOI8R"}},
};

// Keeps only ASCII letters and digits, upper-casing the letters, so "ISO-8859-1" becomes
// "ISO88591" and "ANSI_X3.4-1968" becomes "ANSIX341968".
std::string Normalise(const char* name)
{
    std::string normal;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            normal += static_cast<char>(*c - 'a' + 'A');
        } else if ((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) {
            normal += *c;
        }
    }
    return normal;
}

const Charset* CharsetOfMib(ULONG mib)
{
    for (const Charset& charset : charsets) {
        if (charset.mib == mib) {
            return &charset;
        }
    }
    return nullptr;
}

// Only the aliases are compared, so a preferred name is found through its normalised spelling,
// which each entry lists among its aliases (for example "KOI8-R" through "KOI8R").
const Charset* CharsetOfName(const char* name)
{
    const std::string normal = Normalise(name);
    for (const Charset& charset : charsets) {
        for (const char* alias : charset.aliases) {
            if (alias != nullptr && normal == alias) {
                return &charset;
            }
        }
    }
    return nullptr;
}

// The LC_CTYPE the environment asks for, read without setlocale, so the answer does not
// depend on whether the program has switched from the "C" locale yet, and no other
// thread's locale changes under it.
const Charset* SystemCharset()
{
    // The empty locale name makes newlocale take LC_CTYPE from the environment. If that fails, the
    // current locale's codeset is used instead.
    const locale_t wanted = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (wanted == static_cast<locale_t>(0)) {
        return CharsetOfName(nl_langinfo(CODESET));
    }
    // The lookup has to finish before freelocale, because the codeset text belongs to `wanted`.
    const Charset* charset = CharsetOfName(nl_langinfo_l(CODESET, wanted));
    freelocale(wanted);
    return charset;
}

// The whole text converted, or false.
bool Convert(CONST_STRPTR text, LONG length, ULONG sourceMib, ULONG targetMib,
             std::string& converted)
{
    const Charset* source = CharsetOfMib(sourceMib);
    const Charset* target = CharsetOfMib(targetMib);
    // A `length` of -1 means a zero-terminated text; any other negative length, or a MIBenum
    // missing from the table, fails before iconv is opened.
    if (text == nullptr || length < -1 || source == nullptr || target == nullptr) {
        return false;
    }
    const iconv_t cd = iconv_open(target->name, source->name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    char* in = const_cast<char*>(text);
    std::size_t inLeft = length == -1 ? std::strlen(text) : static_cast<std::size_t>(length);
    // The first guess is twice the input plus 16 bytes, so a 10-byte text starts with 36. Each
    // E2BIG doubles the buffer and the loop resumes.
    converted.assign(inLeft * 2 + 16, '\0');
    std::size_t done = 0;
    bool ok = true;
    for (bool flushing = false;;) {
        char* out = converted.data() + done;
        std::size_t outLeft = converted.size() - done;
        // iconv counts the characters it could only approximate: those fail too.
        const std::size_t result = flushing ? iconv(cd, nullptr, nullptr, &out, &outLeft)
                                            : iconv(cd, &in, &inLeft, &out, &outLeft);
        // `done` is recomputed from what iconv left free, so the bytes already converted survive a
        // resize, while `in` and `inLeft` carry on from where iconv stopped.
        done = converted.size() - outLeft;
        if (result == static_cast<std::size_t>(-1) && errno == E2BIG) {
            converted.resize(converted.size() * 2);
            continue;
        }
        if (result != 0) {
            ok = false;
            break;
        }
        if (flushing) {
            break;
        }
        // Once all input is taken, one more pass with no input lets iconv write any closing shift
        // sequence.
        flushing = true;
    }
    iconv_close(cd);
    // The buffer is cut to the bytes actually written. The size must also fit a LONG, because
    // callers return it as one.
    converted.resize(done);
    return ok && converted.size() < static_cast<std::size_t>(std::numeric_limits<LONG>::max());
}

} // namespace

ULONG GetSystemCharset(STRPTR name, ULONG size)
{
    // Any exception, such as a failed allocation, is answered like an unknown set: 0.
    try {
        const Charset* charset = SystemCharset();
        if (name != nullptr && size > 0) {
            const char* text = charset != nullptr ? charset->name : "";
            const std::size_t length = std::strlen(text);
            // The name is emptied first, so a buffer too small for the name (a size of 6 fits
            // "UTF-8" but not "ISO-8859-1") or an unknown set leaves "".
            name[0] = '\0';
            if (length < size) {
                std::memcpy(name, text, length + 1);
            }
        }
        return charset != nullptr ? charset->mib : 0;
    } catch (...) {
        return 0;
    }
}

ULONG GetCharsetNumber(CONST_STRPTR name)
{
    try {
        const Charset* charset = name != nullptr ? CharsetOfName(name) : nullptr;
        return charset != nullptr ? charset->mib : 0;
    } catch (...) {
        return 0;
    }
}

LONG GetByteSize(CONST_STRPTR text, LONG length, ULONG sourceMib, ULONG targetMib)
{
    try {
        std::string converted;
        // The text is converted in full just to measure it; nothing is kept.
        if (!Convert(text, length, sourceMib, targetMib, converted)) {
            return -1;
        }
        return static_cast<LONG>(converted.size());
    } catch (...) {
        return -1;
    }
}

LONG ConvertText(CONST_STRPTR text, LONG length, STRPTR dest, LONG destSize, ULONG sourceMib,
                 ULONG targetMib)
{
    try {
        std::string converted;
        // A destSize of 0 is refused, and -1 means no limit. A result equal to destSize also
        // fails, because the terminator needs one byte. Every check comes before the copy, so dest
        // is untouched on failure.
        if (dest == nullptr || destSize < -1 || destSize == 0 ||
            !Convert(text, length, sourceMib, targetMib, converted) ||
            (destSize != -1 && converted.size() >= static_cast<std::size_t>(destSize))) {
            return -1;
        }
        // c_str supplies the terminator, copied along with the text.
        std::memcpy(dest, converted.c_str(), converted.size() + 1);
        return static_cast<LONG>(converted.size());
    } catch (...) {
        return -1;
    }
}
