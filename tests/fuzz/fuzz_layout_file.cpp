// Saved layout files: parsed, checked against a simulated keyboard and
// restored onto it (a dry run first, then for real), then saved again.
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_file.h"
#include "core/sim/sim_backend.h"
#include "fuzz_support.h"
#include "tiny_scenario.h"

#include <exception>

using namespace nolt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quiet_program();
    static const Json scenario = fuzz::tiny_keyboard_scenario();
    const std::string text = fuzz::text_of(data, size);
    reset_keycodes();
    auto sim = sim::SimBackend::from_json(scenario, NOLT_FUZZ_FIXTURES "/scenarios");
    hidproxy::set_backend(sim);
    std::unique_ptr<HidDevice> handle = hidproxy::device();
    handle->open_path(sim->desc(0).path);
    try {
        Keyboard kb(handle.get());
        kb.reload();
        try {
            (void)layout_file_is_for(kb, text);
        } catch (const LayoutFileError &) {
        }
        (void)restore_layout(kb, text, true);
        (void)restore_layout(kb, text, false);
        (void)kb.save_layout();
    } catch (const std::exception &) {
    }
    handle->close();
    hidproxy::set_backend(nullptr);
    return 0;
}
