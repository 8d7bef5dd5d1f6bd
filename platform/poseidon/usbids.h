// The system's list of USB vendor and product names (usb.ids of hwdata), read once.
// HARMOREL_USB_IDS names another list. Only the layer includes this header.
#pragma once

#include <string>

namespace poseidon_private {

// The vendor's name, or NULL when the list has none. The text lives as long as the
// process.
const char* UsbVendorName(unsigned vendorId);
const char* UsbProductName(unsigned vendorId, unsigned productId);

} // namespace poseidon_private
