// What reaches the program's objects: a notification on each watched attribute writes
// one line to a log, in the order the sets arrive, so that a test can tell which
// object a control's change reached, with which value, and in which order. Main task
// only; the log must outlive the objects it watches, or at least every set of them.
#pragma once

#include <deque>
#include <muimaster/mui.h>
#include <string>
#include <vector>

namespace studiotest {

class SetLog {
public:
    SetLog();
    SetLog(const SetLog&) = delete;
    SetLog& operator=(const SetLog&) = delete;

    // From now on each set of `attr` on `obj` to `trigger` (every set by default)
    // writes "<name> <value>"; `text` when the value is a string.
    void Watch(Object* obj, Tag attr, const std::string& name, bool text = false,
               IPTR trigger = MUIV_EveryTime);
    // A line of the test's own, among the others.
    void Note(const std::string& line);
    // The lines written since the last call, but those of sets on `except`.
    std::vector<std::string> Take(Object* except = nullptr);

private:
    struct Watched {
        Object* obj;
        std::string name;
        bool text;
    };
    struct Line {
        Object* obj;
        std::string text;
    };
    static IPTR Write(Hook* hook, APTR object, APTR message);

    Hook m_hook;
    std::deque<Watched> m_watched; // their addresses travel in the notifications
    std::vector<Line> m_lines;
};

} // namespace studiotest
