// Start-up and memory of two programs, measured from outside them on the X
// display in DISPLAY (an Xvfb with no window manager): the time from exec
// until the program's window is mapped and every pixel of it has been painted
// once, and the program's memory one second later. Runs the two programs
// alternately, then prints each one's median with its range and the ratio and
// difference of the two, pair by pair.
//
// Memory is read three ways from /proc/PID/smaps_rollup: resident (every page
// the program maps, shared or not), proportional (each shared page divided
// among the processes that map it, so a library page that other Qt programs
// on the desktop already use costs a fraction), and private (the pages that
// are the program's alone and that it would give back on exit: anonymous
// memory and dirtied copies of file pages).
//
//     startup PAIRS PROGRAM FLOOR_PROGRAM

#include "stats.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double secondsNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "startup: %s\n", why);
    std::exit(1);
}

struct Memory
{
    double residentMiB = 0;
    double proportionalMiB = 0;
    double privateMiB = 0;
};

Memory memoryOf(pid_t pid)
{
    std::map<std::string, long> kiB;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && line.ends_with(" kB"))
            kiB[line.substr(0, colon)] = std::stol(line.substr(colon + 1));
    }
    if (!kiB.contains("Rss"))
        fail("cannot read the program's smaps_rollup");
    // A dirtied copy of a file page counts as anonymous as well as private
    // dirty, and so does every anonymous page of a process that has not
    // forked, so the larger of the two is their union.
    const long privateKiB = std::max(kiB["Anonymous"], kiB["Private_Dirty"]);
    return {double(kiB["Rss"]) / 1024, double(kiB["Pss"]) / 1024, double(privateKiB) / 1024};
}

// The pixels of one window that its damage has covered so far.
struct WindowCoverage
{
    bool mapped = false;
    int width = 0;
    int height = 0;
    long covered = 0;
    std::vector<bool> painted;

    bool complete() const { return mapped && width > 0 && covered == long(width) * height; }

    void add(const xcb_rectangle_t &area, const xcb_rectangle_t &window)
    {
        if (window.width != width || window.height != height) {
            width = window.width;
            height = window.height;
            covered = 0;
            painted.assign(std::size_t(width) * height, false);
        }
        for (int y = area.y; y < area.y + area.height && y < height; ++y) {
            for (int x = area.x; x < area.x + area.width && x < width; ++x) {
                const std::size_t pixel = std::size_t(y) * width + x;
                if (!painted[pixel]) {
                    painted[pixel] = true;
                    ++covered;
                }
            }
        }
    }
};

struct Measurement
{
    double paintedMs = 0;
    Memory memory;
};

class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to the X display");
        const xcb_query_extension_reply_t *damage
            = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server lacks the DAMAGE extension");
        m_damageEvent = damage->first_event;
        free(xcb_damage_query_version_reply(m_connection,
                                            xcb_damage_query_version(m_connection, 1, 1), nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~Display() { xcb_disconnect(m_connection); }

    Measurement measure(const char *program)
    {
        std::map<xcb_window_t, WindowCoverage> windows;
        std::vector<xcb_damage_damage_t> damages;
        const double start = secondsNow();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(program, program, static_cast<char *>(nullptr));
            _exit(127);
        }
        double painted = 0;
        while (painted == 0) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(
                xcb_wait_for_event(m_connection), &free);
            if (!event)
                fail("lost the X connection");
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Watched from its creation, so that no paint of it goes unseen.
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event.get());
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                xcb_damage_create(m_connection, damage, created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(m_connection);
                damages.push_back(damage);
            } else if (type == XCB_MAP_NOTIFY) {
                windows[reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window].mapped
                    = true;
            } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
                const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event.get());
                WindowCoverage &coverage = windows[damaged->drawable];
                coverage.add(damaged->area, damaged->geometry);
                if (coverage.complete())
                    painted = secondsNow();
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                fail("the program ended before its window was painted");
        }
        const timespec second {1, 0};
        nanosleep(&second, nullptr);
        const Memory memory = memoryOf(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        for (xcb_damage_damage_t damage : damages)
            xcb_damage_destroy(m_connection, damage);
        // Drain what the ended program's windows still sent.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
        return {(painted - start) * 1000, memory};
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_damageEvent = 0;
};

// One figure of each run of both programs.
struct Series
{
    std::vector<double> program, floor;

    void add(double ofProgram, double ofFloor)
    {
        program.push_back(ofProgram);
        floor.push_back(ofFloor);
    }
    std::vector<double> ratios() const
    {
        std::vector<double> pairs;
        for (std::size_t run = 0; run < program.size(); ++run)
            pairs.push_back(program[run] / floor[run]);
        return pairs;
    }
    std::vector<double> differences() const
    {
        std::vector<double> pairs;
        for (std::size_t run = 0; run < program.size(); ++run)
            pairs.push_back(program[run] - floor[run]);
        return pairs;
    }
};

void printMemory(const char *what, const Series &series)
{
    std::printf("  %s\n", what);
    printSpread("  colour-explorer", spreadOf(series.program), "MiB", 1);
    printSpread("  floor window", spreadOf(series.floor), "MiB", 1);
    printSpread("  difference, pair by pair", spreadOf(series.differences()), "MiB", 1);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        fail("usage: startup PAIRS PROGRAM FLOOR_PROGRAM");
    const int pairs = std::atoi(argv[1]);
    // A program that fails to start must not hang the benchmark.
    alarm(unsigned(pairs) * 2 * 30);

    Display display;
    Series painted, resident, proportional, unshared;
    for (int pair = 0; pair < pairs; ++pair) {
        // Alternate which of the pair goes first, so that neither always
        // finds the caches the other one warmed.
        const bool programFirst = pair % 2 == 0;
        Measurement program, floor;
        if (programFirst)
            program = display.measure(argv[2]);
        floor = display.measure(argv[3]);
        if (!programFirst)
            program = display.measure(argv[2]);
        painted.add(program.paintedMs, floor.paintedMs);
        resident.add(program.memory.residentMiB, floor.memory.residentMiB);
        proportional.add(program.memory.proportionalMiB, floor.memory.proportionalMiB);
        unshared.add(program.memory.privateMiB, floor.memory.privateMiB);
    }

    const Spread ratio = spreadOf(painted.ratios());
    std::printf("Start-up, exec to first frame painted: median [range] of %d alternating pairs\n",
                pairs);
    printSpread("colour-explorer", spreadOf(painted.program), "ms", 1);
    printSpread("floor window", spreadOf(painted.floor), "ms", 1);
    printSpread("ratio, pair by pair", ratio, "x ", 2);
    std::printf("Memory one second after the first frame (smaps_rollup)\n");
    printMemory("resident (RSS)", resident);
    printMemory("proportional (PSS)", proportional);
    printMemory("private (anonymous and private dirty)", unshared);
    printTarget("start-up <= 1.05x the floor window", ratio.median <= 1.05);
    printTarget("private memory <= the floor window + 1 MiB",
                spreadOf(unshared.differences()).median <= 1.0);
    printTarget("resident memory <= the floor window + 3 MiB",
                spreadOf(resident.differences()).median <= 3.0);
    return 0;
}
