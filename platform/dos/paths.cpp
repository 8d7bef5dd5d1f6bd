// Joining and splitting paths. A drawer ends at a ":" (volume or assign) or at a "/";
// a name that starts at the root or names an assign stands on its own.
#include <cstring>
#include <dos/dos.h>

namespace {

bool EndsDrawer(char c)
{
    return c == ':' || c == '/';
}

} // namespace

BOOL AddPart(STRPTR dirName, CONST_STRPTR fileName, ULONG size)
{
    if (dirName == nullptr || fileName == nullptr || size == 0) {
        return FALSE;
    }
    const std::size_t dirLength = strnlen(dirName, size);
    const std::size_t fileLength = std::strlen(fileName);
    if (dirLength == size) {
        return FALSE; // the drawer is not even terminated inside the buffer
    }
    if (fileName[0] == '/' || std::strchr(fileName, ':') != nullptr) {
        if (fileLength >= size) {
            return FALSE;
        }
        std::memmove(dirName, fileName, fileLength + 1);
        return TRUE;
    }
    if (fileLength == 0) {
        return TRUE;
    }
    const std::size_t separator = (dirLength == 0 || EndsDrawer(dirName[dirLength - 1])) ? 0 : 1;
    if (dirLength + separator + fileLength >= size) {
        return FALSE;
    }
    // The name may lie in the buffer behind the drawer: move it before the separator
    // goes in.
    std::memmove(dirName + dirLength + separator, fileName, fileLength + 1);
    if (separator != 0) {
        dirName[dirLength] = '/';
    }
    return TRUE;
}

STRPTR FilePart(CONST_STRPTR path)
{
    if (path == nullptr) {
        return nullptr;
    }
    const char* file = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (EndsDrawer(*c)) {
            file = c + 1;
        }
    }
    return const_cast<STRPTR>(file);
}

// Points where the drawer part ends, so that writing a zero there leaves the drawer:
// at the "/" before the name, but never at a "/" that is itself the drawer ("/" the
// root, "T:/" or "a//").
STRPTR PathPart(CONST_STRPTR path)
{
    STRPTR file = FilePart(path);
    if (file == nullptr || file == path || file[-1] != '/') {
        return file;
    }
    if (file - 1 == path || EndsDrawer(file[-2])) {
        return file;
    }
    return file - 1;
}
