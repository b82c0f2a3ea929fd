#include "core/device/fake_hid.h"
#include "core/device/util.h"
#include "gui/autorefresh.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

using namespace nolt;
using namespace nolt::test;

namespace
{

DeviceDesc keyboard(const std::string &path)
{
    DeviceDesc d;
    d.path = path;
    d.vendor_id = 0x5641;
    d.product_id = 0x42;
    d.serial_number = NOLT_SERIAL_NUMBER_MAGIC;
    d.usage_page = 0xFF60;
    d.usage = 0x61;
    return d;
}

// Runs a hook once in the middle of the next enumeration, after the devices
// were listed, so that a second pass can start and finish inside the first.
struct InterleavingBackend : FakeBackend {
    std::function<void()> during_next_enumeration;
    std::vector<DeviceDesc> enumerate() override
    {
        auto listed = descs;
        if (auto hook = std::exchange(during_next_enumeration, nullptr))
            hook();
        return listed;
    }
};

struct Fixture : ::testing::Test {
    ScopedFakeBackend fake;
    std::shared_ptr<InterleavingBackend> backend = [this] {
        auto b = std::make_shared<InterleavingBackend>();
        fake.backend = b;
        hidproxy::set_backend(b);
        return b;
    }();
    Autorefresh refresh{false};
    QSignalSpy spy{&refresh, &Autorefresh::devices_updated};

    void plug(std::vector<std::string> paths)
    {
        fake.backend->descs.clear();
        for (auto &p : paths)
            fake.backend->descs.push_back(keyboard(p));
    }
    // Paths and flag of the last report; pops it.
    std::pair<std::vector<std::string>, bool> last()
    {
        EXPECT_FALSE(spy.isEmpty());
        auto args = spy.takeLast();
        std::vector<std::string> paths;
        for (auto &d : args.at(0).value<DeviceList>())
            paths.push_back(d->desc.path);
        return {paths, args.at(1).toBool()};
    }
    void select(const std::string &path)
    {
        for (size_t i = 0; i < refresh.devices.size(); ++i)
            if (refresh.devices[i]->desc.path == path)
                refresh.select_device(static_cast<int>(i));
    }
};

} // namespace

using AutorefreshPasses = Fixture;

TEST_F(AutorefreshPasses, ChangedFlagFollowsTheCurrentDevice)
{
    plug({"a", "b"});
    refresh.update();
    EXPECT_EQ(last(), std::make_pair(std::vector<std::string>{"a", "b"}, true)); // nothing selected yet
    select("a");

    refresh.update(); // same paths, not forced: nothing
    EXPECT_TRUE(spy.isEmpty());

    plug({"a"}); // the unselected one goes
    refresh.update();
    EXPECT_EQ(last(), std::make_pair(std::vector<std::string>{"a"}, false));
    EXPECT_NE(refresh.current_device->dev, nullptr); // still open

    refresh.update(true, true); // forced pass with the same paths
    EXPECT_EQ(last(), std::make_pair(std::vector<std::string>{"a"}, true));

    plug({"c"}); // the selected one goes
    refresh.update();
    EXPECT_EQ(last(), std::make_pair(std::vector<std::string>{"c"}, true));
}

TEST_F(AutorefreshPasses, LockedPassesReportNothing)
{
    plug({"a"});
    refresh.update();
    spy.clear();
    refresh._lock();
    plug({"a", "b"});
    refresh.update(true, true);
    EXPECT_TRUE(spy.isEmpty());
    refresh._unlock();
    plug({"a"}); // back to the list reported before the lock: nothing to say
    refresh.update();
    EXPECT_TRUE(spy.isEmpty());
    plug({"a", "b"});
    refresh.update();
    EXPECT_EQ(last().first, (std::vector<std::string>{"a", "b"}));
}

TEST_F(AutorefreshPasses, OfflineKeyboardIsConsumedByARealOne)
{
    plug({});
    refresh.load_dummy(R"({"name": "x", "matrix": {"rows": 1, "cols": 1}})");
    EXPECT_EQ(last(), std::make_pair(std::vector<std::string>{NoltDummyKeyboard::PATH}, true));
    refresh.update();
    EXPECT_TRUE(spy.isEmpty()); // still the offline keyboard

    plug({"real"});
    refresh.update();
    EXPECT_EQ(last().first, std::vector<std::string>{"real"});
    plug({});
    refresh.update();
    EXPECT_EQ(last().first, std::vector<std::string>{}); // not the offline keyboard again
}

TEST_F(AutorefreshPasses, SelectingTheOfflineKeyboardHandsItsDefinitionOver)
{
    const Json *seen = nullptr;
    Json copy;
    set_dummy_keyboard_loader([&](NoltKeyboard &, const Json *j) -> std::shared_ptr<Keyboard> {
        seen = j;
        if (j)
            copy = *j;
        return nullptr;
    });
    refresh.load_dummy(R"({"name": "offline"})");
    refresh.select_device(0);
    set_dummy_keyboard_loader(nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(copy["name"], "offline");
}

TEST_F(AutorefreshPasses, DefinitionStackIsUsedFromTheNextPassWithoutRunningOne)
{
    DeviceDesc plain = keyboard("v");
    plain.serial_number = "";
    fake.backend->descs = {plain};
    refresh.update();
    EXPECT_TRUE(spy.isEmpty()); // not supported yet: the list stays empty

    refresh.load_via_stack(QByteArray::fromStdString(
        R"({"definitions": {")" + std::to_string(0x5641 * 65536 + 0x42) + R"(": {"name": "v"}}})"));
    EXPECT_TRUE(spy.isEmpty());
    refresh.update();
    EXPECT_EQ(last().first, std::vector<std::string>{"v"});
    EXPECT_TRUE(refresh.devices[0]->via_stack);
}

TEST_F(AutorefreshPasses, InvalidJsonChangesNothing)
{
    plug({"a"});
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    for (const QByteArray &bad : {QByteArray("{not json"), QByteArray("]"), deep}) {
        EXPECT_ANY_THROW(refresh.load_dummy(bad));
        EXPECT_ANY_THROW(refresh.load_via_stack(bad));
    }
    EXPECT_FALSE(refresh.thread->sideload_json());
    EXPECT_EQ(refresh.thread->via_stack_json()["definitions"], Json::object());
    EXPECT_TRUE(spy.isEmpty());
    refresh.update();
    EXPECT_EQ(last().first, std::vector<std::string>{"a"}); // no offline keyboard asked for
}

// Two passes overlap when the refresh thread and a requested pass run at once.
// A list found by a pass that began before another one finished is older than
// what that one reported and must not replace it.
TEST_F(AutorefreshPasses, AListFromAPassOverlappedByANewerOneIsDropped)
{
    plug({"a"});
    refresh.update();
    select("a");
    spy.clear();

    plug({"a", "b"}); // "b" comes and goes while the first pass enumerates
    backend->during_next_enumeration = [&] {
        plug({"a"});
        refresh.update();
    };
    refresh.update();
    EXPECT_TRUE(spy.isEmpty());

    // A forced pass overlapped the same way still forces a selection, on the newer list.
    plug({"a", "b"});
    backend->during_next_enumeration = [&] {
        plug({"a"});
        refresh.update();
    };
    refresh.update(false, true);
    EXPECT_EQ(last(), std::make_pair(std::vector<std::string>{"a"}, true));

    refresh.update(); // and later passes compare with that list
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(AutorefreshPasses, AQueuedListOlderThanOneAlreadyHandledIsDropped)
{
    plug({"a"});
    std::thread([&] { refresh.thread->update(); }).join(); // queued to this thread
    EXPECT_TRUE(spy.isEmpty());
    plug({"a", "b"});
    refresh.update(true, true); // handled before it returns
    ASSERT_EQ(spy.size(), 1);

    QCoreApplication::processEvents(); // the older list arrives now
    EXPECT_EQ(spy.size(), 1);
    ASSERT_EQ(refresh.devices.size(), 2u);
    refresh.update(); // nothing changed since the list handled
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(AutorefreshPasses, AListQueuedBeforeTheLockIsDroppedAndTheNextPassComparesWithTheLastReported)
{
    plug({"a"});
    refresh.update();
    spy.clear();
    plug({"a", "b"});
    std::thread([&] { refresh.thread->update(); }).join(); // queued, not yet delivered
    refresh._lock();
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(refresh.devices.size(), 1u);

    refresh._unlock();
    refresh.update(); // the list dropped was never reported: this one is new
    EXPECT_EQ(last().first, (std::vector<std::string>{"a", "b"}));
}

TEST(AutorefreshThreadLife, StartsAndStopsPromptly)
{
    ScopedFakeBackend fake;
    auto *r = new Autorefresh(true);
    EXPECT_TRUE(r->thread->isRunning());
    delete r; // must not hang or leave the thread running
}
