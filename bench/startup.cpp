// Start-up and memory of the program next to two floors, measured from outside
// them on the X display in DISPLAY (an Xvfb with no window manager): the time
// from exec until the program's window is mapped and every pixel of it has
// been painted once, and the program's memory one second later. The floors
// are a bare Qt window of the program's size, and the same window with one of
// the program's captions in it, which is what any Qt program that shows text
// pays: start-up and resident memory are held to the latter, private memory
// to the former. Runs the three in turn, round by round, then prints each
// one's median with its range and the ratios and differences between them,
// round by round. Beside the time to the first frame it reports how long the
// program's main thread ran on a processor until then (kernel time on its
// behalf included), which leaves out the time it waited for a processor held
// by other work on the machine.
//
// Given "wine" first, it times the program built for Windows under Wine
// instead, beside the text window built the same way: each is started as
// "wine PROGRAM" in the environment given, which names the Wine prefix, and
// every thread of the process counts as running, as Wine runs the Windows
// program's own threads and some of its own in it. Memory is left out there:
// what Wine maps says little of what the program costs on Windows.
//
// Memory is read three ways from /proc/PID/smaps_rollup: resident (every page
// the program maps, shared or not), proportional (each shared page divided
// among the processes that map it, so a library page that other Qt programs
// on the desktop already use costs a fraction), and private (the pages that
// are the program's alone and that it would give back on exit: anonymous
// memory and dirtied copies of file pages). A second series measures the
// program and the bare window again while a window with text stays open, as
// on a desktop that already runs a Qt program.
//
//     startup ROUNDS PROGRAM FLOOR_PROGRAM TEXT_PROGRAM
//     startup wine ROUNDS PROGRAM TEXT_PROGRAM

#include "stats.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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

// How long a thread has run on a processor so far, from its schedstat, or
// -1 where it cannot be read.
double runningMsOf(const std::string &schedstatPath)
{
    std::ifstream schedstat(schedstatPath);
    long long runningNs = -1;
    schedstat >> runningNs;
    return runningNs < 0 ? -1 : double(runningNs) / 1e6;
}

// How long the process's main thread, or all of its threads, ran on a
// processor so far. A thread that ended meanwhile no longer counts.
double runningMsOf(pid_t pid, bool allThreads)
{
    const std::string process = "/proc/" + std::to_string(pid);
    const double mainThreadMs = runningMsOf(process + "/schedstat");
    if (mainThreadMs < 0)
        fail("cannot read the program's schedstat");
    if (!allThreads)
        return mainThreadMs;
    double runningMs = 0;
    std::error_code error;
    for (const auto &thread : std::filesystem::directory_iterator(process + "/task", error))
        runningMs += std::max(runningMsOf(thread.path().string() + "/schedstat"), 0.0);
    if (error)
        fail("cannot read the program's threads");
    return runningMs;
}

struct Measurement : Memory
{
    double paintedMs = 0;
    double runningMs = 0;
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

    struct Started
    {
        pid_t pid = 0;
        double paintedMs = 0;
        double runningMs = 0;
    };

    // Starts the program, through the launcher if one is given, and returns
    // once its window is painted.
    Started start(const char *program, const char *launcher = nullptr)
    {
        std::map<xcb_window_t, WindowCoverage> windows;
        std::vector<xcb_damage_damage_t> damages;
        const double start = secondsNow();
        const pid_t pid = fork();
        if (pid == 0) {
            if (launcher)
                execlp(launcher, launcher, program, static_cast<char *>(nullptr));
            else
                execl(program, program, static_cast<char *>(nullptr));
            _exit(127);
        }
        double painted = 0;
        double runningMs = 0;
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
                if (coverage.complete()) {
                    painted = secondsNow();
                    runningMs = runningMsOf(pid, launcher != nullptr);
                }
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                fail("the program ended before its window was painted");
        }
        for (xcb_damage_damage_t damage : damages)
            xcb_damage_destroy(m_connection, damage);
        drain();
        return {pid, (painted - start) * 1000, runningMs};
    }

    void stop(pid_t pid)
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        drain();
    }

    Measurement measure(const char *program)
    {
        const Started started = start(program);
        const timespec second {1, 0};
        nanosleep(&second, nullptr);
        const Memory memory = memoryOf(started.pid);
        stop(started.pid);
        return {memory, started.paintedMs, started.runningMs};
    }

    // Start-up alone, the program started through the launcher given.
    Measurement time(const char *program, const char *launcher)
    {
        const Started started = start(program, launcher);
        stop(started.pid);
        return {{}, started.paintedMs, started.runningMs};
    }

private:
    // Discards what the programs' windows sent that no one waits for.
    void drain()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_damageEvent = 0;
};

// Each program's measurements, round by round.
struct Runs
{
    std::vector<Measurement> program, floor, text;
};

// Runs each program once a round. Each round starts with the next program, so
// that none of them always finds the caches that another one warmed.
Runs measureInTurn(Display &display, int rounds, const char *program, const char *floorProgram,
                   const char *textProgram = nullptr)
{
    Runs runs;
    const std::pair<const char *, std::vector<Measurement> *> turns[]
        = {{program, &runs.program}, {floorProgram, &runs.floor}, {textProgram, &runs.text}};
    const int count = textProgram ? 3 : 2;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < count; ++turn) {
            const auto &[path, series] = turns[(round + turn) % count];
            series->push_back(display.measure(path));
        }
    }
    return runs;
}

using Figure = double Measurement::*;

std::vector<double> each(const std::vector<Measurement> &runs, Figure figure)
{
    std::vector<double> figures;
    for (const Measurement &run : runs)
        figures.push_back(run.*figure);
    return figures;
}

Spread ratios(const std::vector<Measurement> &of, const std::vector<Measurement> &to, Figure figure)
{
    std::vector<double> rounds;
    for (std::size_t round = 0; round < of.size(); ++round)
        rounds.push_back(of[round].*figure / to[round].*figure);
    return spreadOf(rounds);
}

Spread differences(const std::vector<Measurement> &of, const std::vector<Measurement> &to,
                   Figure figure)
{
    std::vector<double> rounds;
    for (std::size_t round = 0; round < of.size(); ++round)
        rounds.push_back(of[round].*figure - to[round].*figure);
    return spreadOf(rounds);
}

// The text window's lines only where it was measured.
void printMemory(const char *what, const Runs &runs, Figure figure)
{
    const bool withText = !runs.text.empty();
    std::printf("  %s\n", what);
    printSpread("  colour-explorer", spreadOf(each(runs.program, figure)), "MiB", 1);
    printSpread("  floor window", spreadOf(each(runs.floor, figure)), "MiB", 1);
    if (withText)
        printSpread("  text window", spreadOf(each(runs.text, figure)), "MiB", 1);
    printSpread("  colour-explorer - floor", differences(runs.program, runs.floor, figure), "MiB",
                1);
    if (withText) {
        printSpread("  text window - floor", differences(runs.text, runs.floor, figure), "MiB", 1);
        printSpread("  colour-explorer - text", differences(runs.program, runs.text, figure), "MiB",
                    1);
    }
}

// Runs wineserver with the option given, in the Wine prefix of the
// environment, to its end, and returns whether it succeeded.
bool wineserver(const char *option)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("wineserver", "wineserver", option, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ends every Wine process in the prefix, and Wine's server with them, if
// they run.
void endWine()
{
    wineserver("--kill");
    wineserver("--wait");
}

// The program and the text window built for Windows, under Wine, in turn:
// each round starts with the other one. Before each start, if asked, Wine
// is ended, so that the start pays for Wine's own: its server, and the
// desktop and service processes of a Windows session.
Runs timeUnderWine(Display &display, int rounds, const char *program, const char *textProgram,
                   bool afreshEachTime)
{
    Runs runs;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if (afreshEachTime)
                endWine();
            if ((round + turn) % 2 == 0)
                runs.program.push_back(display.time(program, "wine"));
            else
                runs.text.push_back(display.time(textProgram, "wine"));
        }
    }
    return runs;
}

void printUnderWine(const Runs &runs)
{
    const Figure painted = &Measurement::paintedMs;
    printSpread("colour-explorer.exe", spreadOf(each(runs.program, painted)), "ms", 1);
    printSpread("textwindow.exe", spreadOf(each(runs.text, painted)), "ms", 1);
    printSpread("colour-explorer / text", ratios(runs.program, runs.text, painted), "x ", 2);
    printSpread("colour-explorer - text", differences(runs.program, runs.text, painted), "ms", 1);
    const Figure running = &Measurement::runningMs;
    std::printf("  its threads on a processor until then (schedstat)\n");
    printSpread("  colour-explorer.exe", spreadOf(each(runs.program, running)), "ms", 1);
    printSpread("  textwindow.exe", spreadOf(each(runs.text, running)), "ms", 1);
    printSpread("  colour-explorer - text", differences(runs.program, runs.text, running), "ms", 1);
}

// Start-up under Wine, in two series: with Wine already running, as on
// Windows, where the session's processes run before any program starts; and
// with Wine started afresh for each program, which every start pays where
// nothing else runs in the prefix (Debian's wineserver ends as soon as the
// last program has).
int timeUnderWine(int rounds, const char *program, const char *textProgram)
{
    alarm(unsigned(rounds) * 4 * 60);
    Display display;
    endWine();
    // A server that stays when its last program ends keeps the session's
    // processes, which one start brings up, for the next.
    if (!wineserver("--persistent"))
        fail("wineserver did not start");
    display.time(textProgram, "wine");
    const Runs running = timeUnderWine(display, rounds, program, textProgram, false);
    const Runs afresh = timeUnderWine(display, rounds, program, textProgram, true);
    endWine();

    std::printf("Start-up under Wine, exec to first frame painted: median [range] of %d rounds\n",
                rounds);
    std::printf("With Wine running\n");
    printUnderWine(running);
    std::printf("With Wine started afresh for each program\n");
    printUnderWine(afresh);
    // Started afresh, both wait for the same processes of Wine's, whose own
    // spread swamps theirs: the target is held with Wine running.
    printTarget("start-up under Wine <= 1.00x the text window",
                ratios(running.program, running.text, &Measurement::paintedMs).median <= 1.00);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && std::string_view(argv[1]) == "wine")
        return timeUnderWine(std::atoi(argv[2]), argv[3], argv[4]);
    if (argc != 5)
        fail("usage: startup ROUNDS PROGRAM FLOOR_PROGRAM TEXT_PROGRAM\n"
             "       startup wine ROUNDS PROGRAM TEXT_PROGRAM");
    const int rounds = std::atoi(argv[1]);
    const char *program = argv[2];
    const char *floorProgram = argv[3];
    const char *textProgram = argv[4];
    // A program that fails to start must not hang the benchmark.
    alarm(unsigned(rounds) * 5 * 30);

    Display display;
    const Runs alone = measureInTurn(display, rounds, program, floorProgram, textProgram);
    const Display::Started companion = display.start(textProgram);
    const Runs besideText = measureInTurn(display, rounds, program, floorProgram);
    display.stop(companion.pid);

    const Figure painted = &Measurement::paintedMs;
    std::printf("Start-up, exec to first frame painted: median [range] of %d rounds\n", rounds);
    printSpread("colour-explorer", spreadOf(each(alone.program, painted)), "ms", 1);
    printSpread("floor window", spreadOf(each(alone.floor, painted)), "ms", 1);
    printSpread("text window", spreadOf(each(alone.text, painted)), "ms", 1);
    printSpread("colour-explorer / floor", ratios(alone.program, alone.floor, painted), "x ", 2);
    printSpread("text window / floor", ratios(alone.text, alone.floor, painted), "x ", 2);
    printSpread("colour-explorer / text", ratios(alone.program, alone.text, painted), "x ", 2);
    const Figure running = &Measurement::runningMs;
    std::printf("Main thread on a processor until the first frame (schedstat)\n");
    printSpread("colour-explorer", spreadOf(each(alone.program, running)), "ms", 1);
    printSpread("floor window", spreadOf(each(alone.floor, running)), "ms", 1);
    printSpread("text window", spreadOf(each(alone.text, running)), "ms", 1);
    printSpread("colour-explorer / text", ratios(alone.program, alone.text, running), "x ", 2);
    printSpread("colour-explorer - text", differences(alone.program, alone.text, running), "ms", 1);
    std::printf("Memory one second after the first frame (smaps_rollup)\n");
    printMemory("resident (RSS)", alone, &Measurement::residentMiB);
    printMemory("proportional (PSS)", alone, &Measurement::proportionalMiB);
    printMemory("private (anonymous and private dirty)", alone, &Measurement::privateMiB);
    std::printf("The same beside an open text window, as on a desktop running a Qt program: "
                "%d alternating pairs\n",
                rounds);
    printMemory("proportional (PSS)", besideText, &Measurement::proportionalMiB);
    printMemory("private (anonymous and private dirty)", besideText, &Measurement::privateMiB);
    printTarget("start-up <= 1.00x the text window",
                ratios(alone.program, alone.text, painted).median <= 1.00);
    printTarget("resident memory <= the text window + 1 MiB",
                differences(alone.program, alone.text, &Measurement::residentMiB).median <= 1.0);
    printTarget("private memory <= the floor window + 1 MiB",
                differences(alone.program, alone.floor, &Measurement::privateMiB).median <= 1.0);
    return 0;
}
