// The studio's invisible workers: the program's private classes and the hidden engine
// objects, which live as the first members of the main window's root group.
//
// Each worker enters here together with its class: the private classes in
// CreatePrivateClasses (and leave again in DeletePrivateClasses, in the same order),
// the objects of the class libraries in CreateEngineObjects, in the order the root
// group holds them, and AddEngineObjects hands them to the group.
#include "studio.h"
#include "taglist.h"

bool CreatePrivateClasses(Studio& s)
{
    return true;
}

void DeletePrivateClasses(Studio& s) {}

void CreateEngineObjects(Studio& s) {}

void AddEngineObjects(Studio& s, TagList& tags) {}
