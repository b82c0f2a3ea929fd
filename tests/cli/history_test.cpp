// nolt-cli history from the outside: every run is the real program on a
// simulated keyboard whose memory lives in a state file, with a data folder of
// its own, so that a snapshot taken by one run is restored by a later one.
#include "core/types.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;
using nolt::Json;

namespace
{

const std::string SCENARIOS = std::string(NOLT_FIXTURES) + "/scenarios";

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct CliRun {
    int code = -1;
    std::string out;
};

class CliHistory : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nolt-cli-history-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        write_scenario("one.json", "0x60A1B2C3D4E5F601", "one-state.json");
        write_scenario("two.json", "0x60A1B2C3D4E5F602", "two-state.json");
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(dir);
    }

    // The gallery's 60% keyboard, unlocked, with a UID and memory of its own.
    void write_scenario(const std::string &name, const std::string &uid, const std::string &state)
    {
        Json s = Json::parse(read_file(SCENARIOS + "/sixty_knob.json"));
        Json &d = s["devices"][0];
        d["definition"] = SCENARIOS + "/" + d["definition"].get<std::string>();
        d["uid"] = uid;
        d["locked"] = false;
        d["state_file"] = (dir / state).string();
        std::ofstream(dir / name) << s.dump();
    }

    // nolt-cli with these arguments on that scenario; standard error is kept in dir/err.
    CliRun cli(const std::string &scenario, const std::string &args)
    {
        const std::string command = "NOLT_SIMULATOR='" + (dir / scenario).string() + "' '" + NOLT_CLI + "' " +
                                    args + " 2>'" + (dir / "err").string() + "'";
        CliRun r;
        FILE *p = ::popen(command.c_str(), "r");
        std::array<char, 4096> buf{};
        size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        const int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    Json ok(const std::string &scenario, const std::string &args)
    {
        const CliRun r = cli(scenario, args);
        EXPECT_EQ(r.code, 0) << args << ": " << read_file(dir / "err");
        EXPECT_EQ(read_file(dir / "err"), "") << args;
        return Json::parse(r.out, nullptr, false);
    }
    std::string err() { return read_file(dir / "err"); }

    fs::path dir;
};

TEST_F(CliHistory, RestoreFromTheHistoryAfterAnOverwriteBringsTheKeyboardBackByteForByte)
{
    EXPECT_EQ(ok("one.json", "history"), Json::array()) << "listing loads nothing";

    const std::string a = (dir / "a.nlt").string(), b = (dir / "b.nlt").string();
    ok("one.json", "save '" + a + "'"); // a load: the first snapshot
    Json changed = Json::parse(read_file(a));
    changed["layout"][0][0][0] = "KC_Z";
    changed["macro"][1] = Json::array({Json::array({"text", "hunter2"})});
    std::ofstream(b) << changed.dump();
    ok("one.json", "restore '" + b + "'");
    Json list = ok("one.json", "history");
    ASSERT_EQ(list.size(), 1u) << "an unchanged load adds none";
    const std::string first = list[0]["id"];
    EXPECT_EQ(list[0]["uid"], 0x60A1B2C3D4E5F601u);
    EXPECT_EQ(list[0]["kind"], "snapshot");
    EXPECT_EQ(list[0]["bytes"], fs::file_size(list[0]["file"].get<std::string>()));
    EXPECT_EQ(fs::path(list[0]["file"].get<std::string>()).parent_path().parent_path(),
              dir / "data/Nolt/history");

    const Json dry = ok("one.json", "history restore --dry-run " + first);
    EXPECT_EQ(dry["keys"], 1);
    EXPECT_EQ(dry["macros"], true);
    EXPECT_EQ(ok("one.json", "history").size(), 2u) << "the overwritten configuration was kept by the load";

    const Json done = ok("one.json", "history restore " + first);
    EXPECT_EQ(done["keys"], 1);
    EXPECT_EQ(done["same_keyboard"], true);
    const std::string c = (dir / "c.nlt").string();
    ok("one.json", "save '" + c + "'");
    EXPECT_EQ(read_file(c), read_file(a)) << "the keyboard holds what it held";

    const std::string e = (dir / "e.nlt").string();
    ok("one.json", "history export " + first + " '" + e + "'");
    EXPECT_EQ(read_file(e), read_file(a));

    // Another keyboard takes the snapshot only when told to.
    EXPECT_EQ(cli("two.json", "history restore " + first).code, 1);
    EXPECT_NE(err().find("another keyboard"), std::string::npos) << err();
    EXPECT_EQ(ok("two.json", "history restore --yes " + first)["same_keyboard"], false);

    EXPECT_EQ(ok("one.json", "history --device 0").size(), ok("one.json", "history").size())
        << "both keyboards share USB ids and serial number";
    EXPECT_EQ(cli("one.json", "history restore nosuch-1").code, 1);
    EXPECT_NE(err().find("no snapshot \"nosuch-1\""), std::string::npos) << err();
    EXPECT_EQ(cli("one.json", "history clear").code, 2) << "clear names what it clears";
    EXPECT_GE(ok("one.json", "history clear --all")["removed"], 3);
    EXPECT_EQ(ok("one.json", "history"), Json::array());
}

TEST_F(CliHistory, AnUnwritableHistoryIsOneWarningAndTheCommandGoesOn)
{
    fs::create_directories(dir / "data/Nolt");
    std::ofstream(dir / "data/Nolt/history") << "in the way";
    const CliRun r = cli("one.json", "save '" + (dir / "a.nlt").string() + "'");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(fs::exists(dir / "a.nlt"));
    const std::string e = err();
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_NE(e.find("warning: the configuration history could not be kept"), std::string::npos) << e;
}

} // namespace
