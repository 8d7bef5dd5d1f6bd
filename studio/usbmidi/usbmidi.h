// The USB MIDI interfaces found at start-up: five slots of product, manufacturer,
// vendor, class and CAMD cluster name, each a 100-byte block of AppPool.
#pragma once

#include <exec/types.h>

constexpr int kUsbMidiSlots = 5;
constexpr ULONG kUsbMidiStringSize = 100;

struct UsbMidiDeviceTable {
    STRPTR* product = nullptr;
    STRPTR* manufacturer = nullptr;
    STRPTR* vendor = nullptr;
    STRPTR* cls = nullptr;
    STRPTR* cluster = nullptr;
    LONG count = 0;
};

// The five arrays, then their 25 cleared blocks, from `pool`. FALSE when the pool
// runs out; the blocks already taken go with the pool.
bool AllocUsbMidiDeviceTable(APTR pool, UsbMidiDeviceTable& table);

// Fills up to five slots with the interfaces bound to the USB MIDI class driver and
// counts them. Always 0.
LONG ScanUsbMidiDevices(STRPTR* product, STRPTR* manufacturer, STRPTR* vendor, STRPTR* cls,
                        STRPTR* cluster, LONG* count);
