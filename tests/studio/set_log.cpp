/*
 * Turns attribute notifications into log lines: Watch asks each object to call the hook, Write
 * formats every set as a line tagged with its object, and Take hands the lines over and empties
 * the log.
 */
#include "set_log.h"

namespace studiotest {

SetLog::SetLog()
{
    m_hook.h_Entry = Write;
    m_hook.h_Data = this;
}

void SetLog::Watch(Object* obj, Tag attr, const std::string& name, bool text, IPTR trigger)
{
    m_watched.push_back({obj, name, text});
    // The notification gives Write this entry's address and the new value; a deque keeps earlier
    // entries in place as more are added.
    DoMethod(obj, MUIM_Notify, attr, trigger, MUIV_Notify_Self, 4, MUIM_CallHook, &m_hook,
             &m_watched.back(), MUIV_TriggerValue);
}

void SetLog::Note(const std::string& line)
{
    m_lines.push_back({nullptr, line});
}

std::vector<std::string> SetLog::Take(Object* except)
{
    std::vector<std::string> lines;
    for (const Line& line : m_lines) {
        // Notes carry no object, so they are never left out.
        if (line.obj == nullptr || line.obj != except) {
            lines.push_back(line.text);
        }
    }
    m_lines.clear();
    return lines;
}

IPTR SetLog::Write(Hook* hook, APTR object, APTR message)
{
    const auto* words = static_cast<const IPTR*>(message);
    const auto* watched = reinterpret_cast<const Watched*>(words[0]);
    const IPTR value = words[1];
    std::string shown;
    if (watched->text) {
        const auto* text = reinterpret_cast<const char*>(value);
        shown = text != nullptr ? text : "(none)";
    } else {
        // Read as signed, so -1 shows as "-1", not a huge unsigned number.
        shown = std::to_string(static_cast<long>(static_cast<SIPTR>(value)));
    }
    static_cast<SetLog*>(hook->h_Data)
        ->m_lines.push_back({watched->obj, watched->name + " " + shown});
    return 0;
}

} // namespace studiotest
