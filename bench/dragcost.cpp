// The cost of one Scroll event of a thumb drag: the handler, its writes and
// the repaint they cause, on a bar of each panel of the window, next to the
// same drag on the toolkit's own scroll bar alone with nothing connected (the
// floor), and, for comparison only, on one of the program's bars alone.
//
//     dragcost time ROUNDS EVENTS    microseconds per event, median [range]
//                                    of the rounds, the four drags taking
//                                    turns within each round
//     dragcost instructions EVENTS   under callgrind --collect-atstart=no:
//                                    one dump of the counts per drag, named
//                                    floor, bar, rgb and cmyk
//     dragcost growth EVENTS         resident memory before and after that
//                                    many events, half on each panel

#include "form1.h"
#include "scrollbar.h"
#include "stats.h"
#include "thumbdrag.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

struct Drag
{
    const char *name; // of its callgrind dump
    const char *title;
    QScrollBar *bar;
};

double microsecondsPerEvent(QScrollBar &bar, int events)
{
    ThumbDrag drag(bar);
    QElapsedTimer timer;
    timer.start();
    drag.move(events);
    return double(timer.nsecsElapsed()) / 1000.0 / events;
}

void printTimes(const Drag (&drags)[4], int rounds, int events)
{
    std::vector<double> times[4], ratios[4];
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 4; ++i)
            times[i].push_back(microsecondsPerEvent(*drags[i].bar, events));
        for (int i = 1; i < 4; ++i)
            ratios[i].push_back(times[i].back() / times[0].back());
    }
    std::printf("Scroll event of a drag, %s: microseconds per event over %d events, median "
                "[range] of %d rounds\n",
                qPrintable(QGuiApplication::platformName()), events, rounds);
    for (int i = 0; i < 4; ++i)
        printSpread(drags[i].title, spreadOf(times[i]), "us", 1);
    bool met = true;
    for (int i = 2; i < 4; ++i) {
        const Spread ratio = spreadOf(ratios[i]);
        printSpread((std::string(drags[i].title) + ", ratio").c_str(), ratio, "x ", 2);
        met = met && ratio.median <= 2.0;
    }
    const std::string target
        = "Scroll event <= 2x the floor (lone QScrollBar), " + QGuiApplication::platformName().toStdString();
    printTarget(target.c_str(), met);
}

void dumpInstructions(const Drag (&drags)[4], int events)
{
    for (const Drag &drag : drags) {
        ThumbDrag thumbDrag(*drag.bar);
        CALLGRIND_TOGGLE_COLLECT;
        thumbDrag.move(events);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(drag.name);
    }
}

void printGrowth(const Drag (&drags)[4], int events)
{
    const long before = residentKiB();
    for (int i = 2; i < 4; ++i) {
        ThumbDrag drag(*drags[i].bar);
        drag.move(events / 2);
    }
    const long growth = residentKiB() - before;
    std::printf("Resident memory growth over %d events: %ld KiB (%ld KiB before)\n", events, growth,
                before);
    printTarget("no growth beyond 1 MiB", growth <= 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "time" && mode != "instructions" && mode != "growth") {
        std::fprintf(stderr,
                     "usage: dragcost time ROUNDS EVENTS | instructions EVENTS | growth EVENTS\n");
        return 2;
    }
    QApplication app(argc, argv);

    Form1 form;
    form.show();
    QScrollBar floor(Qt::Horizontal);
    floor.setRange(0, 255);
    floor.setPageStep(1);
    ScrollBar lone(0, 255, 0);
    for (QScrollBar *bar : {&floor, static_cast<QScrollBar *>(&lone)}) {
        bar->resize(form.ScrollRGB(0).size());
        bar->show();
        if (!QTest::qWaitForWindowExposed(bar))
            return 1;
    }
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    // Some magenta and yellow ink, as a user exploring the mix has set, so
    // that the cyan bar's drag meets every swatch of the panel tinted.
    form.ScrollCMYK(1).setValue(128);
    form.ScrollCMYK(2).setValue(128);

    const Drag drags[4] = {{"floor", "lone QScrollBar (floor)", &floor},
                           {"bar", "lone ScrollBar", &lone},
                           {"rgb", "RGB panel, red bar", &form.ScrollRGB(0)},
                           {"cmyk", "CMYK panel, cyan bar", &form.ScrollCMYK(0)}};
    // Along each bar and back a few times first, so that caches such as the
    // glyphs' are warm before anything is counted.
    for (const Drag &drag : drags) {
        ThumbDrag warmUp(*drag.bar);
        warmUp.move(600);
    }

    if (mode == "time")
        printTimes(drags, std::atoi(argv[2]), std::atoi(argv[3]));
    else if (mode == "instructions")
        dumpInstructions(drags, std::atoi(argv[2]));
    else
        printGrowth(drags, std::atoi(argv[2]));
    return 0;
}
