// Every keycode a keyboard offers survives the trip through its number: the
// stored string, read back and normalised, stands for the same number, and
// normalising twice changes nothing. Where an id does not come back as itself,
// the reason is one of three, checked here one by one.
#include "keycode_fixture.h"

#include <map>

namespace nolt::test
{
namespace
{

struct RoundTripCase {
    int protocol;
    // Records whose number a record later in KEYCODES also has, and that later
    // record's id, which the number therefore serializes to.
    std::map<std::string, std::string> shared_numbers;
};

class RoundTrip : public KeycodeTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(RoundTrip, EveryKeycodeComesBackAsTheSameNumber)
{
    KeycodeKeyboardInfo k = keyboard(GetParam().protocol, 4, 16, 8);
    k.midi = "advanced";
    k.supported_features = {"caps_word", "layer_lock", "persistent_default_layer", "repeat_key"};
    load(k);

    const KeycodeLists &l = keycode_lists();
    std::map<std::string, std::string> shared;
    size_t as_itself = 0;
    for (const KeycodePtr &rec : l.KEYCODES) {
        const std::string &id = rec->qmk_id();
        const KeycodeValue n = Keycode::deserialize(id);
        const std::string norm = Keycode::normalize(id);
        EXPECT_EQ(Keycode::deserialize(norm), n) << id << " -> " << norm;
        EXPECT_EQ(Keycode::normalize(norm), norm) << id;
        if (norm == id) {
            ++as_itself;
            continue;
        }
        const std::string prefix = id.substr(0, id.find('('));
        if (rec->masked()) {
            // A template stands for itself with no inner key.
            EXPECT_EQ(norm, prefix + "(KC_NO)") << id;
        } else if (in_list(l.KEYCODES_SHIFTED, id)) {
            // A shifted symbol is Shift over its unshifted key.
            EXPECT_EQ(norm.rfind("LSFT(", 0), 0u) << id << " -> " << norm;
            EXPECT_EQ(n & 0xFF00, 0x0200u) << id;
        } else {
            // Two records share the number; the later one in KEYCODES names it.
            ASSERT_NE(rawcodes_map().at(n), rec) << id << " -> " << norm;
            shared[id] = norm;
        }
    }
    EXPECT_EQ(shared, GetParam().shared_numbers);
    EXPECT_GT(as_itself, l.KEYCODES.size() * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Generations, RoundTrip,
                         ::testing::Values(RoundTripCase{6, {}}, RoundTripCase{5, {}}),
                         [](const auto &info) { return "Generation" + std::to_string(info.param.protocol); });

} // namespace
} // namespace nolt::test
