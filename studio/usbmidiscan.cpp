// The scan of the USB stack for interfaces bound to the USB MIDI class driver. The
// USB stack is not reached yet, so no interface is found: the table keeps its empty
// strings, the MIDI inputs stay idle and the MIDI information shows empty slots.
#include "usbmidi.h"

LONG ScanUsbMidiDevices(STRPTR* product, STRPTR* manufacturer, STRPTR* vendor, STRPTR* cls,
                        STRPTR* cluster, LONG* count)
{
    return 0;
}
