// The hidapi backend (hidraw on Linux).
#pragma once

#include "core/device/hid.h"

namespace nolt {

class HidapiBackend : public HidBackend {
public:
    HidapiBackend();
    ~HidapiBackend() override;
    std::vector<DeviceDesc> enumerate() override;
    std::unique_ptr<HidDevice> device() override;
};

} // namespace nolt
