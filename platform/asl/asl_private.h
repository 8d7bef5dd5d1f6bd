// The file requester's record and what AslRequest is made of.
#pragma once

#include <asl/asl.h>
#include <optional>
#include <string>

namespace asl {

// What the requester is asked to show.
struct Settings {
    std::string title;
    std::string positiveText;
    std::string negativeText;
    std::string initialFile;
    std::string initialDrawer;
    std::string pattern;
    std::string nameFilter; // the dialog's filter made from the pattern ("" when none)
    bool saveMode = false;
    bool doPatterns = false;
};

struct FileRequesterRecord {
    FileRequester pub{}; // first: the caller's pointer is this record's address
    Settings settings;
    std::string file;
    std::string drawer;
    std::string pattern;
};

// The chosen drawer and file of a requester closed with OK.
struct Choice {
    std::string drawer;
    std::string file;
};

// Splits a path as PathPart and FilePart do, so that AddPart joins the two back
// into the path.
Choice SplitPath(CONST_STRPTR path);

// Shows the dialog and waits for the user; no value after Cancel. Main task only.
std::optional<Choice> RunFileDialog(const Settings& settings);

// Who answers AslRequest: a user, in the dialog above, unless the program chose
// another answerer when it started (the test interface, which only tests link,
// chooses its scripted answers). Gives back the answerer it replaces.
using FileAnswerer = std::optional<Choice> (*)(const Settings& settings);
FileAnswerer SetFileAnswerer(FileAnswerer answerer);

} // namespace asl
