#!/usr/bin/python3
"""The running program as a screen reader finds it, through AT-SPI.

Runs inside a D-Bus session on an X server of its own (session.sh). Starts the
program given with Qt's accessibility bridge on, finds its window, its seven
bars with their values, ranges and descriptions, its swatches and every
caption; then sets a bar's value as a screen reader would (a value that is
not a number first, which moves nothing) and reads back what that refreshed,
and which changes were announced.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT_SECONDS = 30

# In TabIndex order, which is also the order of the window's children: name,
# value, minimum, maximum and description. Every range runs lowest first.
BARS_AFTER_START = [
    ("Red", 255, 0, 255, ""),
    ("Green", 255, 0, 255, ""),
    ("Blue", 255, 0, 255, ""),
    ("Yellow", 0, 0, 255, "100% ink"),
    ("Magenta", 0, 0, 255, "100% ink"),
    ("Cyan", 0, 0, 255, "100% ink"),
    ("Black", 0, 0, 255, "0% ink"),
]
SWATCHES_AFTER_START = [
    "Red channel 255, 0, 0",
    "Green channel 0, 255, 0",
    "Blue channel 0, 0, 255",
    "RGB colour 255, 255, 255",
    "Black ink 0, 0, 0",
    "Yellow ink 255, 255, 0",
    "Magenta ink 255, 0, 255",
    "Cyan ink 0, 255, 255",
    "CMYK colour 50, 50, 50",
]
CAPTIONS_AFTER_START = [
    "255", "255", "255", "RGB: 255 255 255 ", "FF   FF   FF ",
    "RED", "GREEN", "BLUE", "RGB", "BLACK", "YELLOW", "MAGENTA", "CYAN",
    "100  100  100  0", "100%", "100%", "100%", "CMYK", "0%",
]


def replaced(items, changes):
    return [changes.get(index, item) for index, item in enumerate(items)]


def wait_for(what, probe):
    """Returns the first true result of probe(), delivering events meanwhile."""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def expect(what, actual, expected):
    if actual != expected:
        raise AssertionError(f"{what}:\n  actual   {actual!r}\n  expected {expected!r}")
    print(f"PASS: {what}")


def find_window(program):
    if program.poll() is not None:
        raise AssertionError(f"the program ended with status {program.returncode}")
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.get_process_id() != program.pid:
            continue
        for window in application:
            if window.getRole() == pyatspi.ROLE_FRAME and window.name == "Colour Explorer":
                return window
    return None


def children(window, role):
    return [child for child in window if child.getRole() == role]


def bars(window):
    result = []
    for bar in children(window, pyatspi.ROLE_SCROLL_BAR):
        value = bar.queryValue()
        result.append((bar.name, round(value.currentValue), round(value.minimumValue),
                       round(value.maximumValue), bar.description))
    return result


def swatches(window):
    return [swatch.name for swatch in children(window, pyatspi.ROLE_IMAGE)]


def swatch_descriptions(window):
    return [swatch.description for swatch in children(window, pyatspi.ROLE_IMAGE)]


def captions(window):
    return [label.name for label in children(window, pyatspi.ROLE_LABEL)]


def check(program, announced, renamed, described):
    window = wait_for("the window", lambda: find_window(program))
    expect("bars after start-up", bars(window), BARS_AFTER_START)
    expect("swatches after start-up", swatches(window), SWATCHES_AFTER_START)
    # A swatch's colour is in its name alone.
    expect("swatch descriptions", swatch_descriptions(window), [""] * len(SWATCHES_AFTER_START))
    expect("captions after start-up", captions(window), CAPTIONS_AFTER_START)

    red = next(bar for bar in children(window, pyatspi.ROLE_SCROLL_BAR) if bar.name == "Red")
    red.queryValue().currentValue = float("nan")
    expect("bars after red is set to a value that is not a number", bars(window), BARS_AFTER_START)
    expect("captions after red is set to a value that is not a number", captions(window),
           CAPTIONS_AFTER_START)

    magenta = next(bar for bar in children(window, pyatspi.ROLE_SCROLL_BAR) if bar.name == "Magenta")
    magenta.queryValue().currentValue = 128

    expect("bars after magenta is set to 128", bars(window),
           replaced(BARS_AFTER_START, {4: ("Magenta", 128, 0, 255, "50% ink")}))
    # The CMYK panel's value line (13) and magenta percentage (15) change; the
    # RGB panel keeps every caption.
    expect("captions after magenta is set to 128", captions(window),
           replaced(CAPTIONS_AFTER_START, {13: "50  -78  50  -50", 15: "50%"}))
    expect("swatches after magenta is set to 128", swatches(window),
           replaced(SWATCHES_AFTER_START,
                    {6: "Magenta ink 255, 128, 255", 8: "CMYK colour 50, 178, 50"}))
    wait_for("the announcement of the magenta value", lambda: ("Magenta", 128.0) in announced)
    wait_for("the announcement of the magenta ink colour",
             lambda: "Magenta ink 255, 128, 255" in renamed)
    wait_for("the announcement of the magenta bar's description",
             lambda: ("Magenta", "50% ink") in described)
    print("PASS: the new value, description and colours were announced")
    # Events come in order: by now every one that the red bar could have
    # sent has come too.
    expect("announcements of the red bar", [name for name, _ in announced if name == "Red"], [])


def main():
    # Listening before the program starts, so that its bridge knows from the
    # outset that someone listens.
    announced = []
    pyatspi.Registry.registerEventListener(
        lambda event: announced.append((event.source.name, event.source.queryValue().currentValue)),
        "object:property-change:accessible-value")
    renamed = []
    pyatspi.Registry.registerEventListener(
        lambda event: renamed.append(event.source.name),
        "object:property-change:accessible-name")
    described = []
    pyatspi.Registry.registerEventListener(
        lambda event: described.append((event.source.name, event.source.description)),
        "object:property-change:accessible-description")

    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        check(program, announced, renamed, described)
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    main()
