// The table of USB MIDI interfaces: allocated from AppPool in a fixed order, arrays
// first, then the strings of one field after the other.
#include "usbmidi.h"

#include <exec/exec.h>

bool AllocUsbMidiDeviceTable(APTR pool, UsbMidiDeviceTable& table)
{
    STRPTR** fields[] = {&table.product, &table.manufacturer, &table.vendor, &table.cls,
                         &table.cluster};
    for (STRPTR** field : fields) {
        *field = static_cast<STRPTR*>(AllocPooled(pool, sizeof(STRPTR) * kUsbMidiSlots));
        if (*field == nullptr) {
            return false;
        }
    }
    for (STRPTR** field : fields) {
        for (int slot = 0; slot < kUsbMidiSlots; ++slot) {
            (*field)[slot] = static_cast<STRPTR>(AllocPooled(pool, kUsbMidiStringSize));
            if ((*field)[slot] == nullptr) {
                return false;
            }
        }
    }
    table.count = 0;
    return true;
}
