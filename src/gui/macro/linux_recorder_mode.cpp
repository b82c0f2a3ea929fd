#include "gui/macro/linux_recorder_mode.h"

#include <cstring>

#ifdef __linux__
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>
#endif

namespace nolt
{

bool is_linux_recorder_mode(int argc, char **argv)
{
    return argc == 2 && std::strcmp(argv[1], LINUX_RECORDER_ARG) == 0;
}

#ifdef __linux__

namespace
{

struct KeyName {
    unsigned code;
    const char *name;
};

// Input key codes and the names the macro recorder knows them by.
const KeyName KEY_NAMES[] = {
    {KEY_A, "a"},
    {KEY_B, "b"},
    {KEY_C, "c"},
    {KEY_D, "d"},
    {KEY_E, "e"},
    {KEY_F, "f"},
    {KEY_G, "g"},
    {KEY_H, "h"},
    {KEY_I, "i"},
    {KEY_J, "j"},
    {KEY_K, "k"},
    {KEY_L, "l"},
    {KEY_M, "m"},
    {KEY_N, "n"},
    {KEY_O, "o"},
    {KEY_P, "p"},
    {KEY_Q, "q"},
    {KEY_R, "r"},
    {KEY_S, "s"},
    {KEY_T, "t"},
    {KEY_U, "u"},
    {KEY_V, "v"},
    {KEY_W, "w"},
    {KEY_X, "x"},
    {KEY_Y, "y"},
    {KEY_Z, "z"},
    {KEY_1, "1"},
    {KEY_2, "2"},
    {KEY_3, "3"},
    {KEY_4, "4"},
    {KEY_5, "5"},
    {KEY_6, "6"},
    {KEY_7, "7"},
    {KEY_8, "8"},
    {KEY_9, "9"},
    {KEY_0, "0"},
    {KEY_ENTER, "enter"},
    {KEY_ESC, "esc"},
    {KEY_BACKSPACE, "backspace"},
    {KEY_TAB, "tab"},
    {KEY_SPACE, "space"},
    {KEY_MINUS, "-"},
    {KEY_EQUAL, "="},
    {KEY_LEFTBRACE, "["},
    {KEY_RIGHTBRACE, "]"},
    {KEY_BACKSLASH, "\\"},
    {KEY_SEMICOLON, ";"},
    {KEY_APOSTROPHE, "'"},
    {KEY_GRAVE, "`"},
    {KEY_COMMA, ","},
    {KEY_DOT, "."},
    {KEY_SLASH, "/"},
    {KEY_CAPSLOCK, "caps lock"},
    {KEY_F1, "f1"},
    {KEY_F2, "f2"},
    {KEY_F3, "f3"},
    {KEY_F4, "f4"},
    {KEY_F5, "f5"},
    {KEY_F6, "f6"},
    {KEY_F7, "f7"},
    {KEY_F8, "f8"},
    {KEY_F9, "f9"},
    {KEY_F10, "f10"},
    {KEY_F11, "f11"},
    {KEY_F12, "f12"},
    {KEY_COMPOSE, "menu"},
    {KEY_MENU, "menu"},
    {KEY_LEFTCTRL, "left ctrl"},
    {KEY_LEFTSHIFT, "left shift"},
    {KEY_LEFTALT, "alt"},
    {KEY_LEFTMETA, "left windows"},
    {KEY_RIGHTCTRL, "right ctrl"},
    {KEY_RIGHTSHIFT, "right shift"},
    {KEY_RIGHTMETA, "right windows"},
    {KEY_NUMLOCK, "num lock"},
    {KEY_SCROLLLOCK, "scroll lock"},
    {KEY_PAUSE, "pause"},
    {KEY_INSERT, "insert"},
    {KEY_HOME, "home"},
    {KEY_PAGEUP, "page up"},
    {KEY_DELETE, "delete"},
    {KEY_END, "end"},
    {KEY_PAGEDOWN, "page down"},
    {KEY_RIGHT, "right"},
    {KEY_LEFT, "left"},
    {KEY_DOWN, "down"},
    {KEY_UP, "up"},
};

struct EvdevFree {
    void operator()(libevdev *dev) const { libevdev_free(dev); }
};

// One opened keyboard.
struct Keyboard {
    int fd = -1;
    std::unique_ptr<libevdev, EvdevFree> dev;
    ~Keyboard()
    {
        dev.reset();
        if (fd >= 0)
            close(fd);
    }
};

bool has_named_key(libevdev *dev)
{
    if (!libevdev_has_event_type(dev, EV_KEY))
        return false;
    return std::any_of(std::begin(KEY_NAMES), std::end(KEY_NAMES),
                       [dev](const KeyName &k) { return libevdev_has_event_code(dev, EV_KEY, k.code); });
}

void print_event(std::FILE *out, const input_event &ev)
{
    // 1 is a press, 0 a release; the keyboard's own auto-repeat (2) is left out.
    if (ev.type != EV_KEY || (ev.value != 0 && ev.value != 1))
        return;
    const char *name = linux_key_name(ev.code);
    if (!name)
        return;
    std::fprintf(out, "%s:%s\n", ev.value ? "down" : "up", name);
    std::fflush(out);
}

// Reads every pending event of one keyboard; false once the device is gone.
bool drain(Keyboard &kb, std::FILE *out)
{
    for (;;) {
        input_event ev;
        int rc = libevdev_next_event(kb.dev.get(), LIBEVDEV_READ_FLAG_NORMAL, &ev);
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: catch up with the device's state, printing nothing.
            while (rc == LIBEVDEV_READ_STATUS_SYNC)
                rc = libevdev_next_event(kb.dev.get(), LIBEVDEV_READ_FLAG_SYNC, &ev);
            continue;
        }
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            print_event(out, ev);
            continue;
        }
        return rc == -EAGAIN;
    }
}

} // namespace

const char *linux_key_name(unsigned code)
{
    for (const KeyName &k : KEY_NAMES)
        if (k.code == code)
            return k.name;
    return nullptr;
}

int run_linux_recorder_mode(const std::string &input_dir, int in_fd, std::FILE *out, std::FILE *err)
{
    DIR *dir = opendir(input_dir.c_str());
    if (!dir) {
        std::fprintf(err, "cannot read the input devices in %s: %s\n", input_dir.c_str(),
                     std::strerror(errno));
        return 2;
    }
    std::vector<std::unique_ptr<Keyboard>> keyboards;
    int refused = 0;
    while (const dirent *entry = readdir(dir)) {
        // Only the event nodes, and only character devices among them.
        if (std::strncmp(entry->d_name, "event", 5) != 0)
            continue;
        const std::string path = input_dir + "/" + entry->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
            continue;
        auto kb = std::make_unique<Keyboard>();
        kb->fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (kb->fd < 0) {
            ++refused;
            continue;
        }
        libevdev *dev = nullptr;
        if (libevdev_new_from_fd(kb->fd, &dev) != 0)
            continue;
        kb->dev.reset(dev);
        if (has_named_key(dev))
            keyboards.push_back(std::move(kb));
    }
    closedir(dir);
    if (keyboards.empty()) {
        std::fprintf(err, "no keyboard can be read in %s%s\n", input_dir.c_str(),
                     refused ? " (access to its devices was refused)" : "");
        return 2;
    }

    // Tells the parent that capturing runs (and that the password prompt is over).
    std::fprintf(out, "ready\n");
    std::fflush(out);
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({in_fd, POLLIN, 0});
        for (const auto &kb : keyboards)
            fds.push_back({kb->fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(err, "waiting for key events failed: %s\n", std::strerror(errno));
            return 2;
        }
        if (fds[0].revents) {
            char buf[64];
            const ssize_t n = read(in_fd, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return 0;
            if (n > 0 && std::memchr(buf, 'q', static_cast<size_t>(n)))
                return 0;
        }
        for (size_t i = keyboards.size(); i-- > 0;) {
            if (!fds[i + 1].revents)
                continue;
            // A keyboard that was unplugged is dropped; the others go on.
            if (!drain(*keyboards[i], out) || (fds[i + 1].revents & (POLLERR | POLLHUP | POLLNVAL)))
                keyboards.erase(keyboards.begin() + static_cast<long>(i));
        }
    }
}

#else

const char *linux_key_name(unsigned)
{
    return nullptr;
}

int run_linux_recorder_mode(const std::string &, int, std::FILE *, std::FILE *err)
{
    std::fprintf(err, "the recorder mode is only available on Linux\n");
    return 2;
}

#endif

} // namespace nolt
