// CPU cost of reading every published keyboard definition: parsing the JSON
// text and turning its layout into annotated keys, the part of a load that
// depends on the definition alone (no message exchange).
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace nolt;
namespace fs = std::filesystem;

namespace
{

struct Reader : Keyboard {
    Reader() : Keyboard(nullptr) {}
    using Keyboard::apply_definition;
};

std::vector<std::string> corpus_texts()
{
    std::vector<std::string> texts;
    const fs::path root = fs::path(NOLT_CORPUS) / "via";
    if (!fs::is_directory(root))
        return texts;
    std::vector<fs::path> files;
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path &f : files) {
        std::ifstream in(f);
        std::ostringstream s;
        s << in.rdbuf();
        texts.push_back(s.str());
    }
    return texts;
}

void BM_CorpusDefinitions(benchmark::State &state)
{
    const std::vector<std::string> texts = corpus_texts();
    if (texts.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    size_t keys = 0, refused = 0;
    for (auto _ : state) {
        keys = refused = 0;
        for (const std::string &text : texts) {
            try {
                Reader kb;
                kb.apply_definition(parse_definition(text));
                keys += kb.keys.size() + kb.encoders.size();
            } catch (const std::exception &) {
                ++refused;
            }
        }
    }
    state.counters["definitions"] = static_cast<double>(texts.size());
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_CorpusDefinitions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
