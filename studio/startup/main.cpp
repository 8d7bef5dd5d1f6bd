/*
 * Exits with 20 when StartUpProgram fails, else with HarmorelMain's result.
 */
#include "startup.h"

#include <studio/harmorel.h>

int main(int argc, char** argv)
{
    if (!StartUpProgram(argc, argv)) {
        return 20;
    }
    return HarmorelMain();
}
