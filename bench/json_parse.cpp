// Reading large JSON: the time per member must stay the same as objects grow
// (a parse that looks up every earlier member grows with the square), and a
// 16 MiB file of each kind is read in well under two seconds of CPU.
#include "core/json_parse.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_file.h"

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

constexpr size_t MiB16 = size_t(16) << 20;

std::string read_file(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// {"0": 0, "1": 1, ...} with `members` members, or as many as fit `bytes`.
std::string big_object(size_t members, size_t bytes = SIZE_MAX)
{
    std::string text = "{";
    for (size_t i = 0; i < members && text.size() + 32 < bytes; ++i)
        text += (i ? ", \"" : "\"") + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}";
}

void report(benchmark::State &state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["MiB"] = double(bytes) / double(1 << 20);
}

// One object of N members: the time per member stays flat from 25,000 to 400,000.
void BM_ObjectMembers(benchmark::State &state)
{
    const size_t members = size_t(state.range(0));
    const std::string text = big_object(members);
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_json(text));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(members));
}
BENCHMARK(BM_ObjectMembers)->RangeMultiplier(2)->Range(25000, 400000)->Unit(benchmark::kMillisecond);

// A 16 MiB layout file whose one extra member is an object of about a
// million members, checked against the offline keyboard as `restore
// --dry-run` checks it.
void BM_LayoutFile16MiB(benchmark::State &state)
{
    reset_keycodes();
    const Json def = Json::parse(read_file(fs::path(NOLT_FIXTURES) / "defs/demo40.json"));
    DummyKeyboard kb;
    kb.reload(&def);
    std::string text = kb.save_layout();
    text.pop_back();
    text += ", \"extra\": " + big_object(SIZE_MAX, MiB16 - text.size() - 16) + "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(kb.restore_layout(text, true));
    report(state, text.size());
}
BENCHMARK(BM_LayoutFile16MiB)->Unit(benchmark::kMillisecond);

// 16 MiB of empty macros: refused at the 256th macro, before a tree is built.
void BM_LayoutFileOfEmptyMacros16MiB(benchmark::State &state)
{
    reset_keycodes();
    DummyKeyboard kb;
    std::string text =
        R"({"version": 1, "uid": -1, "layout": [], "encoder_layout": [], "layout_options": -1, "macro": [)";
    while (text.size() + 8 < MiB16)
        text += "[], ";
    text += "[]]}";
    for (auto _ : state) {
        try {
            kb.restore_layout(text, true);
        } catch (const LayoutFileError &) {
        }
    }
    report(state, text.size());
}
BENCHMARK(BM_LayoutFileOfEmptyMacros16MiB)->Unit(benchmark::kMillisecond);

// A definition stack of 16 MiB made of the published definitions.
void BM_DefinitionStack16MiB(benchmark::State &state)
{
    std::vector<fs::path> files;
    const fs::path root = fs::path(NOLT_CORPUS) / "via";
    if (fs::is_directory(root))
        for (const auto &e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".json")
                files.push_back(e.path());
    if (files.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> defs;
    for (const fs::path &f : files)
        try {
            defs.push_back(Json::parse(read_file(f)).dump());
        } catch (const std::exception &) {
        }
    std::string text = R"({"generatedAt": 1, "definitions": {)";
    for (size_t i = 0;; ++i) {
        const std::string member = "\"" + std::to_string(0x10000000 + i) + "\": " + defs[i % defs.size()];
        if (text.size() + member.size() + 8 > MiB16)
            break;
        text += (i ? "," : "") + member;
    }
    text += "}}";
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_json(text));
    report(state, text.size());
}
BENCHMARK(BM_DefinitionStack16MiB)->Unit(benchmark::kMillisecond);

// A definition with an object of 200,000 members, parsed and applied as a
// keyboard's definition is.
void BM_DefinitionWithBigObject(benchmark::State &state)
{
    struct Reader : Keyboard {
        Reader() : Keyboard(nullptr) {}
        using Keyboard::apply_definition;
    };
    reset_keycodes();
    std::string text = read_file(fs::path(NOLT_FIXTURES) / "defs/demo40.json");
    text = text.substr(0, text.find_last_of('}')) + ", \"extra\": " + big_object(200000) + "}";
    for (auto _ : state) {
        Reader kb;
        kb.apply_definition(parse_definition(text));
        benchmark::DoNotOptimize(kb.keys.size());
    }
    report(state, text.size());
}
BENCHMARK(BM_DefinitionWithBigObject)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
