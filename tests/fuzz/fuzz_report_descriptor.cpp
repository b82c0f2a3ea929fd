// HID report descriptors as an interface hands them out.
#include "core/device/report_descriptor.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)nolt::report_descriptor_usage(nolt::Bytes(data, data + size));
    return 0;
}
