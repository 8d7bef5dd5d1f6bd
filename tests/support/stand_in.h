// Stand-ins for the objects a class under test sends methods to (voices, recorders,
// MIDI targets): Notify objects of one custom class that note what reaches them, with
// the task it ran in, and answer a fixed value.
#pragma once

#include <cstddef>
#include <exec/exec.h>
#include <intuition/classes.h>
#include <vector>

namespace testsupport {

// A method a stand-in notes, with the number of argument words its message carries.
struct NotedMethod {
    IPTR method = 0;
    std::size_t words = 0;
};

struct StandInRules {
    std::vector<NotedMethod> methods;
    // Every attribute set, noted as an OM_SET with the attribute and its value.
    bool sets = false;
    // Any other of the system's own methods (ids 0xFF00 to 0x1FFFF), without arguments:
    // shows what was sent that the test did not expect.
    bool others = false;
    IPTR answer = 0; // what a noted method returns
};

struct Noted {
    Object* standIn = nullptr;
    IPTR method = 0;        // OM_SET for an attribute
    IPTR tag = 0;           // OM_SET: the attribute; its value is args[0]
    std::vector<IPTR> args; // the message's argument words
    Task* task = nullptr;
};

Object* NewStandIn(const StandInRules& rules);
// What reached one stand-in, in order; the test may clear it.
std::vector<Noted>& NotedBy(Object* standIn);
// What reached any stand-in, in order; the test may clear it.
std::vector<Noted>& StandInLog();
// The methods (not the attributes) that reached a stand-in, in order.
std::vector<IPTR> MethodsOf(Object* standIn);

} // namespace testsupport
