#include "core/protocol/base_protocol.h"

#include "core/device/util.h"
#include "core/format.h"
#include "core/protocol/constants.h"

#include <algorithm>
#include <stdexcept>

namespace nolt
{

Bytes default_usb_send(HidDevice *dev, const Bytes &msg, int retries)
{
    if (!dev)
        throw std::runtime_error("the keyboard is not open");
    return hid_send(*dev, msg, retries);
}

Bytes BaseProtocol::send(const Bytes &msg, int retries)
{
    if (!usb_send)
        throw std::runtime_error("the keyboard has no message exchange");
    ++exchange_count;
    return usb_send(dev, msg, retries);
}

Bytes BaseProtocol::read_buffer(uint8_t command, size_t size)
{
    // Offsets travel as 16 bits: a larger buffer cannot be addressed, and
    // reading it would wrap around and return the wrong bytes.
    if (size > 0x10000)
        throw std::runtime_error(
            format("a buffer of {} bytes is larger than the keyboard can address", size));
    Bytes out;
    out.reserve(size);
    for (size_t offset = 0; offset < size; offset += BUFFER_FETCH_CHUNK) {
        size_t len = std::min(BUFFER_FETCH_CHUNK, size - offset);
        Bytes req{command};
        put_be16(req, static_cast<uint32_t>(offset));
        req.push_back(static_cast<uint8_t>(len));
        Bytes reply = send(req);
        for (size_t i = 0; i < len; ++i)
            out.push_back(4 + i < reply.size() ? reply[4 + i] : 0);
    }
    return out;
}

std::vector<Record> BaseProtocol::_retrieve_dynamic_entries(uint8_t op, int count, const RecordLayout &layout)
{
    std::vector<Record> out;
    for (int x = 0; x < count; ++x) {
        Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_DYNAMIC_ENTRY_OP, op, static_cast<uint8_t>(x)});
        if (reply.empty() || reply[0] != 0)
            throw std::runtime_error(format("failed retrieving dynamic={} entry {} from the device", op, x));
        Record rec;
        size_t offset = 1;
        for (size_t width : layout) {
            rec.push_back(static_cast<uint32_t>(get_le(reply, offset, width)));
            offset += width;
        }
        out.push_back(std::move(rec));
    }
    return out;
}

} // namespace nolt
