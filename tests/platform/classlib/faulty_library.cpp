// Shared objects that look like class libraries but fail one step of the loading;
// the build makes one per fault. They report their entries to the debug output.
#include <muimaster/classlibrary.h>

#if !defined(FAULTY_NAME) ||                                                                       \
    !(defined(FAULTY_NO_QUERY) || defined(FAULTY_OPEN_REFUSED) || defined(FAULTY_NULL_QUERY))
#error "the build names the library and its fault"
#endif

namespace {
Library base;
}

extern "C" Library* ClassLibOpen()
{
    KPrintF("%s open\n", FAULTY_NAME);
#ifdef FAULTY_OPEN_REFUSED
    return nullptr;
#else
    return &base;
#endif
}

extern "C" void ClassLibClose()
{
    KPrintF("%s closed\n", FAULTY_NAME);
}

#ifndef FAULTY_NO_QUERY
extern "C" IPTR MCC_Query(LONG which)
{
    return 0;
}
#endif
