// dos: files, locks, path joining, assigns, argument parsing and patterns.
// Paths are AmigaDOS-style: "PROGDIR:", "T:", "ENV:" and "ENVARC:" (any case) are
// assigns on Linux folders; every other path is a Linux path.
#pragma once

#include <exec/types.h>

using BPTR = IPTR; // a file handle or a lock; 0 is none
constexpr BPTR ZERO = 0;

constexpr LONG MODE_OLDFILE = 1005;
constexpr LONG MODE_NEWFILE = 1006;
constexpr LONG MODE_READWRITE = 1004;

constexpr LONG SHARED_LOCK = -2;
constexpr LONG ACCESS_READ = -2;
constexpr LONG EXCLUSIVE_LOCK = -1;
constexpr LONG ACCESS_WRITE = -1;

constexpr LONG OFFSET_BEGINNING = -1;
constexpr LONG OFFSET_CURRENT = 0;
constexpr LONG OFFSET_END = 1;

constexpr LONG DOSTRUE = -1;
constexpr LONG DOSFALSE = 0;

// IoErr codes.
constexpr LONG ERROR_NO_FREE_STORE = 103;
constexpr LONG ERROR_REQUIRED_ARG_MISSING = 116;
constexpr LONG ERROR_BAD_TEMPLATE = 114;
constexpr LONG ERROR_BAD_NUMBER = 115;
constexpr LONG ERROR_KEY_NEEDS_ARG = 117;
constexpr LONG ERROR_TOO_MANY_ARGS = 118;
constexpr LONG ERROR_LINE_TOO_LONG = 120;
constexpr LONG ERROR_OBJECT_IN_USE = 202;
constexpr LONG ERROR_OBJECT_EXISTS = 203;
constexpr LONG ERROR_DIR_NOT_FOUND = 204;
constexpr LONG ERROR_OBJECT_NOT_FOUND = 205;
constexpr LONG ERROR_INVALID_COMPONENT_NAME = 210;
constexpr LONG ERROR_INVALID_LOCK = 211;
constexpr LONG ERROR_OBJECT_WRONG_TYPE = 212;
constexpr LONG ERROR_WRITE_PROTECTED = 214;
constexpr LONG ERROR_DIRECTORY_NOT_EMPTY = 216;
constexpr LONG ERROR_READ_PROTECTED = 224;
constexpr LONG ERROR_SEEK_ERROR = 219;
constexpr LONG ERROR_DISK_FULL = 221;
constexpr LONG ERROR_NO_MORE_ENTRIES = 232;
constexpr LONG ERROR_BUFFER_OVERFLOW = 303;

LONG IoErr();
// Sets the calling task's IoErr and answers the code it replaced.
LONG SetIoErr(LONG code);
// Writes the text of an IoErr code into `buffer` (at most `length` bytes with the
// terminator), after "`header`: " when a header is given: the reason a user is told
// ("no space is left on the disk", "permission denied"). Answers the length written.
LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG length);

// Files (buffered). MODE_NEWFILE creates or empties (mode 0644 less the umask);
// MODE_OLDFILE needs the file (opened for reading only when it may not be written);
// MODE_READWRITE creates it when missing and keeps what is there.
BPTR Open(CONST_STRPTR name, LONG accessMode);
LONG Close(BPTR file); // DOSTRUE when everything was written
LONG Read(BPTR file, APTR buffer, LONG length);
LONG Write(BPTR file, const void* buffer, LONG length);
LONG FRead(BPTR file, APTR block, ULONG blockLength, ULONG number); // blocks read
LONG FWrite(BPTR file, const void* block, ULONG blockLength, ULONG number);
// The old position, -1 on failure; never past the end of the file.
LONG Seek(BPTR file, LONG position, LONG mode);
LONG Flush(BPTR file);
// A file written whole or not at all, for a writer that fills it as it goes: `write`
// is handed a new file beside `name`, under a name of its own that no link or other
// writer can take (read, write and seek it; WriteWholeFile closes it). Only when
// `write` answers TRUE and every write went through does the file take the place of
// `name`, in one rename, on the disk before and after; a plain file there is
// replaced, anything else stays (ERROR_OBJECT_EXISTS). Otherwise DOSFALSE, the new
// file is removed, `name` is left as it was and IoErr tells why (the writer's own
// IoErr when it answers FALSE, 0 when it gave none).
LONG WriteWholeFile(CONST_STRPTR name, BOOL (*write)(BPTR file, APTR data), APTR data);

// Locks.
constexpr LONG ST_USERDIR = 2;
constexpr LONG ST_FILE = -3;

struct FileInfoBlock {
    LONG fib_DirEntryType = 0; // > 0 drawer, < 0 file
    char fib_FileName[108] = {};
    QUAD fib_Size = 0;
};

BPTR Lock(CONST_STRPTR name, LONG type);
void UnLock(BPTR lock);
BPTR DupLock(BPTR lock);
LONG NameFromLock(BPTR lock, STRPTR buffer, LONG length); // DOSTRUE when it fits
LONG Examine(BPTR lock, FileInfoBlock* fib);
LONG ExamineFH(BPTR file, FileInfoBlock* fib);
BPTR CurrentDir(BPTR lock); // not a lock on the process: the cwd is the Linux one
LONG DeleteFile(CONST_STRPTR name);
// Gives a file or drawer a new name. A plain file already under the new name is
// replaced in one step, so no moment exists without one of them; anything else there
// (a drawer, a device) stays, and the call fails with ERROR_OBJECT_EXISTS.
LONG Rename(CONST_STRPTR oldName, CONST_STRPTR newName);

// Paths.
BOOL AddPart(STRPTR dirName, CONST_STRPTR fileName, ULONG size);
STRPTR FilePart(CONST_STRPTR path);
STRPTR PathPart(CONST_STRPTR path);

// The Linux path of an AmigaDOS path (assigns resolved); FALSE when it does not fit.
BOOL ResolvePath(CONST_STRPTR amigaPath, STRPTR linuxPath, ULONG size);

// Assigns. PROGDIR: is set by the start-up code (and by tests).
void SetProgramDrawer(CONST_STRPTR linuxDrawer);
// The Linux folder of an assign name such as "T" or "ENVARC" (empty when unknown);
// T: and ENV: are made on first use.
const char* AssignFolder(CONST_STRPTR assignName);
// Whether the AmigaDOS path names a file right in T:, the folder of this run's own
// temporary files that no other program or user reaches.
BOOL InRunTemporaryFolder(CONST_STRPTR amigaPath);

// Command line.
struct CSource {
    STRPTR CS_Buffer = nullptr;
    LONG CS_Length = 0;
    LONG CS_CurChr = 0;
};

struct RDArgsPrivate;

struct RDArgs {
    CSource RDA_Source;
    RDArgsPrivate* RDA_Private = nullptr;
};

// The program's arguments for ReadArgs, set by the start-up code.
void SetProgramArguments(int argc, const char* const* argv);
// Parses the program's arguments, or the command line in args->RDA_Source when it has a
// buffer. Slots get a STRPTR, a LONG* for /N, DOSTRUE for /S, a NULL-ended array for
// /M; items not given leave their slots alone, and a failed parse changes no slot.
RDArgs* ReadArgs(CONST_STRPTR argTemplate, IPTR* array, RDArgs* args);
void FreeArgs(RDArgs* args);

// Patterns: #? any text, ? one character, (a|b) alternatives, ~ not, [a-z] ranges.
// ParsePatternNoCase answers 1 for a wild pattern, 0 for a plain one, -1 on error (a
// damaged pattern, or `dest` shorter than the pattern and its terminator).
LONG ParsePatternNoCase(CONST_STRPTR source, STRPTR dest, LONG destLength);
BOOL MatchPatternNoCase(CONST_STRPTR pattern, CONST_STRPTR string);
// A Qt-style name filter ("*.wav *.aiff") for "#?", "#?.ext" and "#?.(a|b|c)"; FALSE for
// patterns it cannot express or when it does not fit (`out` is then left as it was).
BOOL PatternToNameFilters(CONST_STRPTR amigaPattern, STRPTR out, ULONG size);
