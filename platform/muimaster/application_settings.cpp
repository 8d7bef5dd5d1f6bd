// MUIM_Application_Save / _Load: the values of the objects with MUIA_ExportID, kept
// in a small text file named after MUIA_Application_Base in ENV: or ENVARC:.
//
// The file: a first line "HARMOREL-MUI-SETTINGS 1", then one line per value,
// "<id> N <number>" or "<id> T <text>", the text with \\ and \n escaped. A file that
// does not read exactly so changes nothing.
#include "application_private.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dos/dos.h>
#include <dos/dos_private.h>
#include <fcntl.h>
#include <host/files.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace mui {

namespace {

// The first line a settings file must carry exactly, and the first line WriteValues writes.
// ReadValues compares it as a whole line, so a trailing space or carriage return makes the file
// invalid.
constexpr char kHeader[] = "HARMOREL-MUI-SETTINGS 1";
// A file that grows past this many bytes while it is being read is treated as invalid rather than
// parsed.
constexpr long kMaxFileSize = 1 << 20;
// No application exports more; each value read takes a whole MUI_ExportValue, so a
// small file of many short lines must not take more memory than that.
constexpr std::size_t kMaxValues = 4096;

using Values = std::map<ULONG, MUI_ExportValue>;

// Example: base "Demo" with archive true gives "ENVARC:Demo.settings". A base BaseFileName refuses
// gives "", which LinuxPath then rejects.
std::string SettingsName(const std::string& base, bool archive)
{
    return BaseFileName(base, archive ? "ENVARC:" : "ENV:", ".settings");
}

bool LinuxPath(const std::string& amigaPath, std::string* linuxPath)
{
    char buffer[4096];
    // An empty name is what BaseFileName returns for an unusable base, so it fails here before any
    // file is touched.
    if (amigaPath.empty() || !ResolvePath(amigaPath.c_str(), buffer, sizeof(buffer))) {
        return false;
    }
    *linuxPath = buffer;
    return true;
}

// WalkTree callback for saving. Only objects with a nonzero export ID contribute, and a later
// object with the same ID replaces an earlier one in the map.
void CollectValue(Object* obj, void* ctx)
{
    NotifyData* notify = NotifyOf(obj);
    if (notify == nullptr || notify->exportID == 0) {
        return;
    }
    MUI_ExportValue value;
    if (DoMethod(obj, MUIM_Export, &value) != 0 && value.kind != MUIV_ExportKind_None) {
        // Forces a terminator so that Escape and fprintf stop inside the buffer even when the
        // class filled the whole array.
        value.text[MUI_EXPORT_TEXT_MAX - 1] = '\0';
        (*static_cast<Values*>(ctx))[notify->exportID] = value;
    }
}

// WalkTree callback for loading. An object whose ID has no stored value keeps what it has. The
// import gets a copy, so the map entry stays unchanged for other objects with the same ID.
void ApplyValue(Object* obj, void* ctx)
{
    NotifyData* notify = NotifyOf(obj);
    if (notify == nullptr || notify->exportID == 0) {
        return;
    }
    const Values& values = *static_cast<const Values*>(ctx);
    auto found = values.find(notify->exportID);
    if (found != values.end()) {
        MUI_ExportValue value = found->second;
        DoMethod(obj, MUIM_Import, &value);
    }
}

// Only backslash and newline are escaped, so each value stays on one line and ReadValues can split
// lines at '\n'. Example: the text a\b followed by a newline is written as a\\b\n.
std::string Escape(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\\') {
            out += "\\\\";
        } else if (*p == '\n') {
            out += "\\n";
        } else {
            out += *p;
        }
    }
    return out;
}

bool Unescape(const std::string& in, char* out, std::size_t size)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '\\') {
            if (++i == in.size()) {
                return false;
            }
            if (in[i] == 'n') {
                c = '\n';
            } else if (in[i] == '\\') {
                c = '\\';
            } else {
                return false;
            }
        }
        // Checked before each character is stored, so that out[length] always has room for the
        // terminator.
        if (length + 1 >= size) {
            return false;
        }
        out[length++] = c;
    }
    out[length] = '\0';
    return true;
}

bool ParseNumber(const std::string& text, long long min, long long max, long long* value)
{
    if (text.empty()) {
        return false;
    }
    // strtoll sets errno only on failure, so errno is cleared first to tell an overflow apart from
    // a stale value.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // The end pointer must reach the end of the text, so trailing characters fail. An out-of-range
    // value fails through errno or through the min/max bounds.
    if (errno != 0 || end != text.c_str() + text.size() || parsed < min || parsed > max) {
        return false;
    }
    *value = parsed;
    return true;
}

// Splits "<id> <kind> <rest>": the first space ends the id, the kind is the one character after
// it, and a second space must follow. Example: "7 T hi" gives first 1, kind 'T' and rest "hi"; "7
// T" fails because first + 2 equals the size.
bool ParseLine(const std::string& line, Values* values)
{
    const std::size_t first = line.find(' ');
    if (first == std::string::npos || first + 2 >= line.size() || line[first + 2] != ' ') {
        return false;
    }
    long long id = 0;
    // The lower bound of 1 keeps ID 0 out, since 0 means not exported; the upper bound keeps the
    // ID within ULONG.
    if (!ParseNumber(line.substr(0, first), 1, 0xFFFFFFFFLL, &id)) {
        return false;
    }
    const char kind = line[first + 1];
    const std::string rest = line.substr(first + 3);
    MUI_ExportValue value;
    if (kind == 'N') {
        long long number = 0;
        // The number must fit the signed pointer-sized field of MUI_ExportValue.
        if (!ParseNumber(rest, INTPTR_MIN, INTPTR_MAX, &number)) {
            return false;
        }
        value.kind = MUIV_ExportKind_Number;
        value.number = static_cast<SIPTR>(number);
    } else if (kind == 'T') {
        if (!Unescape(rest, value.text, sizeof(value.text))) {
            return false;
        }
        value.kind = MUIV_ExportKind_Text;
    } else {
        return false;
    }
    (*values)[static_cast<ULONG>(id)] = value;
    return true;
}

// FALSE when there is no file; *valid tells whether it read as a whole.
bool ReadValues(const std::string& path, Values* values, bool* valid)
{
    *valid = false;
    bool exists = false;
    // NULL with exists false returns false, so ApplicationLoad tries its next candidate. NULL with
    // exists true returns true with *valid false, and that stops the load.
    FILE* file = OpenPlainFile(path, &exists);
    if (file == nullptr) {
        return exists;
    }
    std::string content;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        content.append(buffer, got);
        // Checked after each chunk, so memory stays near the limit. An oversized file counts as
        // existing but invalid.
        if (content.size() > static_cast<std::size_t>(kMaxFileSize)) {
            std::fclose(file);
            return true;
        }
    }
    std::fclose(file);
    // A file holding a NUL byte is rejected as a whole.
    if (content.find('\0') != std::string::npos) {
        return true;
    }
    // Lines are parsed straight into the caller's map, but ApplicationLoad applies them only when
    // *valid ends up true, so one bad line discards them all. An empty file never clears `header`
    // and ends invalid.
    std::size_t start = 0;
    bool header = true;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            return true; // every line ends with a newline
        }
        const std::string line = content.substr(start, end - start);
        start = end + 1;
        if (header) {
            if (line != kHeader) {
                return true;
            }
            header = false;
        } else if (!ParseLine(line, values) || values->size() > kMaxValues) {
            return true;
        }
    }
    *valid = !header;
    return true;
}

// A failure leaves the system's reason in IoErr.
bool WriteValues(const std::string& path, const Values& values)
{
    const bool written = host::WriteWholeStream(path, [&values](FILE* file) {
        bool ok = std::fprintf(file, "%s\n", kHeader) > 0;
        // The map keeps IDs in ascending order, so the same values always produce the same file.
        for (const auto& [id, value] : values) {
            if (value.kind == MUIV_ExportKind_Number) {
                ok = ok && std::fprintf(file, "%lu N %lld\n", static_cast<unsigned long>(id),
                                        static_cast<long long>(value.number)) > 0;
            } else {
                ok = ok && std::fprintf(file, "%lu T %s\n", static_cast<unsigned long>(id),
                                        Escape(value.text).c_str()) > 0;
            }
        }
        return ok;
    });
    if (!written) {
        dos_internal::SetErrorOrNone(errno);
    }
    return written;
}

// MUIV_Application_Save_ENV / _ENVARC, or a file name of the caller's.
std::string NamedFile(const ApplicationData* data, IPTR name)
{
    // The two special values are compared as signed numbers; any other value is taken as a pointer
    // to the caller's name.
    const auto which = static_cast<SIPTR>(name);
    if (which == MUIV_Application_Save_ENV || which == MUIV_Application_Save_ENVARC) {
        return SettingsName(data->base, which == MUIV_Application_Save_ENVARC);
    }
    return reinterpret_cast<CONST_STRPTR>(name);
}

} // namespace

FILE* OpenPlainFile(const std::string& path, bool* exists)
{
    *exists = false;
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer. fstat then checks the
    // descriptor actually opened, not the name a second time.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    *exists = true;
    struct stat info {};
    FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = fdopen(fd, "rb");
    }
    // On success the FILE owns the descriptor; otherwise the descriptor is closed here.
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

// Example: base "Demo", drawer "ENV:" and suffix ".settings" give "ENV:Demo.settings"; "a/b",
// "x:", ".." or a 65-character base give "".
std::string BaseFileName(const std::string& base, CONST_STRPTR drawer, CONST_STRPTR suffix)
{
    constexpr std::size_t kMaxBaseLength = 64;
    if (base.empty() || base.size() > kMaxBaseLength ||
        base.find_first_of("/:\\") != std::string::npos || base == "." || base == "..") {
        return {};
    }
    return drawer + base + suffix;
}

IPTR ApplicationSave(Object* app, ApplicationData* data, IPTR name)
{
    std::string path;
    // A name that does not resolve returns FALSE before the tree is walked.
    if (!LinuxPath(NamedFile(data, name), &path)) {
        return FALSE;
    }
    Values values;
    WalkTree(app, CollectValue, &values);
    return WriteValues(path, values) ? TRUE : FALSE;
}

// The first candidate that exists decides the result. One that does not resolve or does not exist
// is skipped, which is how a missing ENV: file falls through to the ENVARC: one.
IPTR ApplicationLoad(Object* app, ApplicationData* data, IPTR name)
{
    std::vector<std::string> candidates{NamedFile(data, name)};
    // The system copies ENVARC: to ENV: when it starts; without a file in ENV: the
    // archived one holds.
    if (static_cast<SIPTR>(name) == MUIV_Application_Load_ENV) {
        candidates.push_back(SettingsName(data->base, true));
    }
    for (const std::string& candidate : candidates) {
        std::string path;
        Values values;
        bool valid = false;
        if (!LinuxPath(candidate, &path) || !ReadValues(path, &values, &valid)) {
            continue;
        }
        // An invalid file returns FALSE without trying the ENVARC: copy.
        if (!valid) {
            return FALSE;
        }
        WalkTree(app, ApplyValue, &values);
        return TRUE;
    }
    return FALSE;
}

} // namespace mui
