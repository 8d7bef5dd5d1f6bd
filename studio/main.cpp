/*
 * Returns 20 when start-up refuses to run, otherwise the result of HarmorelMain.
 */
#include "harmorel.h"
#include "startup.h"

int main(int argc, char** argv)
{
    if (!StartUpProgram(argc, argv)) {
        return 20;
    }
    return HarmorelMain();
}
