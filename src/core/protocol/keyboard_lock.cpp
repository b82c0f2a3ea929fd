// The lock commands of a Nolt keyboard and the switch-matrix read that only an
// unlocked keyboard answers.
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"

namespace nolt
{
namespace
{

// Pairs of the unlock status reply (bytes 2 to 31); a pair holding 0xFF is empty.
constexpr size_t UNLOCK_KEY_PAIRS = 15;

} // namespace

int Keyboard::get_unlock_status(int retries)
{
    if (nolt_protocol < 0)
        return 1;
    const Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_UNLOCK_STATUS}, retries);
    return reply.empty() ? 0 : reply[0];
}

int Keyboard::get_unlock_in_progress()
{
    if (nolt_protocol < 0)
        return 0;
    const Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_UNLOCK_STATUS});
    return reply.size() > 1 ? reply[1] : 0;
}

std::vector<std::pair<int, int>> Keyboard::get_unlock_keys()
{
    std::vector<std::pair<int, int>> keys;
    if (nolt_protocol < 0)
        return keys;
    const Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_UNLOCK_STATUS});
    for (size_t i = 0; i < UNLOCK_KEY_PAIRS; ++i) {
        const size_t at = 2 + 2 * i;
        if (at + 1 >= reply.size())
            break;
        const uint8_t row = reply[at], col = reply[at + 1];
        if (row != 0xFF && col != 0xFF)
            keys.emplace_back(row, col);
    }
    return keys;
}

void Keyboard::unlock_start()
{
    if (nolt_protocol < 0)
        return;
    send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_START});
}

Bytes Keyboard::unlock_poll()
{
    if (nolt_protocol < 0)
        return {};
    return send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_POLL});
}

void Keyboard::lock()
{
    if (nolt_protocol < 0)
        return;
    send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_LOCK});
}

std::optional<Bytes> Keyboard::matrix_poll()
{
    if (via_protocol < 0)
        return std::nullopt;
    return send({CMD_VIA_GET_KEYBOARD_VALUE, VIA_SWITCH_MATRIX_STATE}, 3);
}

} // namespace nolt
