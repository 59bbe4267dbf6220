// Start-up and memory of two programs, measured from outside them on the X
// display in DISPLAY (an Xvfb with no window manager): the time from exec
// until the program's window is mapped and every pixel of it has been painted
// once, and the program's resident memory one second later. Runs the two
// programs alternately, then prints each one's median with its range and the
// ratio and difference of the two, pair by pair.
//
//     startup RUNS PROGRAM FLOOR_PROGRAM

#include "stats.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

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

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "startup: %s\n", why);
    std::exit(1);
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
    double paintedMs;
    double residentMiB;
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
        const long resident = residentKiB(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        for (xcb_damage_damage_t damage : damages)
            xcb_damage_destroy(m_connection, damage);
        // Drain what the ended program's windows still sent.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
        return {(painted - start) * 1000, double(resident) / 1024};
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_damageEvent = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        fail("usage: startup RUNS PROGRAM FLOOR_PROGRAM");
    const int runs = std::atoi(argv[1]);
    // A program that fails to start must not hang the benchmark.
    alarm(unsigned(runs) * 2 * 30);

    Display display;
    std::vector<double> paintedMs, floorPaintedMs, ratios, residentMiB, floorResidentMiB, extraMiB;
    for (int run = 0; run < runs; ++run) {
        // Alternate which of the pair goes first, so that neither always
        // finds the caches the other one warmed.
        const bool programFirst = run % 2 == 0;
        Measurement program {}, floor {};
        if (programFirst)
            program = display.measure(argv[2]);
        floor = display.measure(argv[3]);
        if (!programFirst)
            program = display.measure(argv[2]);
        paintedMs.push_back(program.paintedMs);
        floorPaintedMs.push_back(floor.paintedMs);
        ratios.push_back(program.paintedMs / floor.paintedMs);
        residentMiB.push_back(program.residentMiB);
        floorResidentMiB.push_back(floor.residentMiB);
        extraMiB.push_back(program.residentMiB - floor.residentMiB);
    }

    const Spread ratio = spreadOf(ratios), extra = spreadOf(extraMiB);
    std::printf("Start-up, exec to first frame painted: median [range] of %d runs each\n", runs);
    printSpread("colour-explorer", spreadOf(paintedMs), "ms", 1);
    printSpread("floor window", spreadOf(floorPaintedMs), "ms", 1);
    printSpread("ratio, pair by pair", ratio, "x ", 2);
    std::printf("Resident memory one second after the first frame\n");
    printSpread("colour-explorer", spreadOf(residentMiB), "MiB", 1);
    printSpread("floor window", spreadOf(floorResidentMiB), "MiB", 1);
    printSpread("difference, pair by pair", extra, "MiB", 1);
    printTarget("start-up <= 1.10x the floor window", ratio.median <= 1.10);
    printTarget("resident memory <= the floor window + 3 MiB", extra.median <= 3.0);
    return 0;
}
