#!/usr/bin/python3
"""What Orca itself presents of the running program, as a blind user meets it.

Runs inside a D-Bus session on an X server and with a home of its own
(session.sh). Starts Debian's Orca (runorca.py), then the program given, and
works the window with keys on the X server: the focus and Tab through the
seven bars, Left, Right, Page Down, Home and End on a rising and a falling
bar, Orca's where-am-I on every bar, its title command and a flat review of
the whole window. After each key it compares everything Orca spoke, and the
braille line it showed, with what follows from the program's start state and
the keys sent, as computed here; any further speech is an error. It knows
what Orca 43 and Orca 48 present, each with the Qt of its Debian release, and
says which it checks.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 30
RUNORCA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "runorca.py")

# Orca's modifier on the desktop layout, and its commands used here.
WHERE_AM_I = "KP_Enter"
TITLE = "Insert+KP_Enter"
FLAT_REVIEW = "KP_Subtract"
REVIEW_HOME = "Insert+KP_Home"
REVIEW_NEXT_LINE = "KP_Page_Up"


def percent(value):
    """The share of 0..255 that a user expects to hear for a bar's value."""
    return 100 * value // 255


class Bar:
    """A bar as the user knows it: its name, the values at its ends, its value."""

    def __init__(self, name, left, right, value):
        self.name, self.left, self.right, self.value = name, left, right, value
        # The ink when the bar last got the focus, and every ink since.
        self.inks_since_focus = [self.ink()]

    def ink(self):
        """The ink's share that the window shows under the swatch, or None."""
        if self.name in ("Cyan", "Magenta", "Yellow"):
            return 100 - percent(self.value)
        if self.name == "Black":
            return percent(self.value)
        return None

    def press(self, key):
        """Moves as the key says; a step and a page are both 1."""
        towards = {"Left": self.left, "Page_Up": self.left,
                   "Right": self.right, "Page_Down": self.right}
        if key == "Home":
            self.value = self.left
        elif key == "End":
            self.value = self.right
        elif self.value != towards[key]:
            self.value += 1 if towards[key] > self.value else -1


class Window:
    """The window's state as the user has set it, from its state after start-up."""

    def __init__(self):
        # In the focus order.
        self.bars = [Bar("Red", 0, 255, 255), Bar("Green", 0, 255, 255),
                     Bar("Blue", 0, 255, 255), Bar("Yellow", 255, 0, 0),
                     Bar("Magenta", 255, 0, 0), Bar("Cyan", 255, 0, 0),
                     Bar("Black", 0, 255, 0)]
        self.focus = 0
        self.ink_moved = False
        self.announced = None

    def bar(self, name=None):
        if name is None:
            return self.bars[self.focus]
        return next(bar for bar in self.bars if bar.name == name)

    def flat_review(self):
        """The window line by line, as Orca's flat review reads it."""
        r, g, b = (self.bar(name).value for name in ("Red", "Green", "Blue"))
        c, m, y, k = (self.bar(name).value for name in ("Cyan", "Magenta", "Yellow", "Black"))
        mixed = [max(0, v - (k - 50)) for v in (c, m, y)]
        value_line = "  ".join(str(n) for n in [100 - v for v in mixed] + [k - 50])
        mix = ", ".join(str(min(255, v)) for v in mixed)
        inks = " ".join(f"{self.bar(name).ink()}%" for name in ("Cyan", "Magenta", "Yellow", "Black"))
        # Orca gives each scroll bar a line of its own, by its value alone;
        # the others share a line when they stand at the same height.
        return [
            "RED GREEN BLUE RGB",
            f"Red channel {r}, 0, 0 Green channel 0, {g}, 0 Blue channel 0, 0, {b} "
            f"RGB colour {r}, {g}, {b}",
            f"{r} {g} {b} RGB: {r} {g} {b} ",
            *[f"scroll bar {percent(v)} percent." for v in (r, g, b)],
            f"{r:X}   {g:X}   {b:X} ",
            "CYAN MAGENTA YELLOW BLACK CMYK",
            f"Cyan ink {c}, 255, 255 Magenta ink 255, {m}, 255 Yellow ink 255, 255, {y} "
            f"Black ink 0, 0, 0 CMYK colour {mix}",
            inks,
            value_line if self.ink_moved else "100  100  100  0",
            *[f"scroll bar {percent(v)} percent." for v in (c, m, y, k)],
        ]


class Orca43:
    """How Orca 43 presents a bar, with Qt 6.4."""

    peers = "Orca 43 with Qt 6.4, as on Debian 12"
    frame = "Colour Explorer frame."

    def focus(self, bar):
        ink = bar.ink()
        return [f"{bar.name} scroll bar {bar.value}."] + ([] if ink is None else [f"{ink}% ink."])

    def where_am_i(self, bar):
        ink = bar.ink()
        text = f"{bar.name} scroll bar {bar.value} {percent(bar.value)} percent."
        return [text if ink is None else f"{text} {ink}% ink."]

    def change(self, bar, ink_before):
        return [str(bar.value)]

    def braille(self, bar):
        return (f"colour-explorer application Colour Explorer frame "
                f"{bar.name} {bar.value} scroll bar")

    def change_braille(self, bar, ink_before):
        return self.braille(bar)

    where_am_i_braille = braille


class Orca48:
    """How Orca 48 presents a bar, with Qt 6.8."""

    peers = "Orca 48 with Qt 6.8, as on Debian 13"
    frame = "Colour Explorer frame"

    def focus(self, bar):
        ink = bar.ink()
        return ([f"{bar.name} scroll bar {bar.value} {percent(bar.value)} percent."]
                + ([] if ink is None else [f"{ink}% ink."]))

    def where_am_i(self, bar):
        ink = bar.ink()
        speech = [f"{bar.name} scroll bar {bar.value} {percent(bar.value)} percent."]
        return speech + ([] if ink is None else [self.read_ink(bar, "{}% ink.")])

    def change(self, bar, ink_before):
        # Qt 6.8 sends a bar's new description with the change, where Qt 6.4
        # sent only the bar, and Orca speaks the description when it differs.
        ink = bar.ink()
        return [str(bar.value)] + ([] if ink == ink_before else [f"{ink}% ink"])

    def braille(self, bar):
        ink = bar.ink()
        return f"{bar.name} {bar.value} scroll bar" + ("" if ink is None else f" {ink}% ink")

    def where_am_i_braille(self, bar):
        if bar.ink() is None:
            return self.braille(bar)
        return self.read_ink(bar, f"{bar.name} {bar.value} scroll bar {{}}% ink")

    @staticmethod
    def read_ink(bar, text):
        # What Orca reads of a bar's description itself, rather than taking it
        # from Qt's change, can still be an ink from before: when keys come
        # quickly, the description that AT-SPI keeps for Orca lags behind
        # Qt's changes, by one key or more. Any ink the bar has had since it
        # got the focus is right, no other.
        return tuple(dict.fromkeys(text.format(ink)
                                   for ink in [bar.ink(), *reversed(bar.inks_since_focus)]))

    def change_braille(self, bar, ink_before):
        # The bar's line for its new value may still show an ink from before,
        # as Orca reads it itself (read_ink); a new ink follows on a line of
        # its own.
        ink = bar.ink()
        if ink != ink_before:
            return f"{ink}% ink"
        return self.where_am_i_braille(bar)


def installed_orca():
    """How the installed Orca presents a bar, and its version."""
    from orca import orca_platform

    known = {"43": Orca43, "48": Orca48}
    major = orca_platform.version.split(".")[0]
    if major not in known:
        raise AssertionError(f"Orca {orca_platform.version} is installed; this test knows "
                             f"what Orca {' and '.join(known)} present")
    return known[major](), orca_platform.version


def script(orca):
    """The user's keys, each with what Orca must speak and show in braille."""
    window = Window()
    steps = [("start-up", None,
              [orca.frame] + orca.focus(window.bar()), orca.braille(window.bar())),
             ("the title command", TITLE, ["Colour Explorer"], "Colour Explorer")]

    def press(key):
        bar = window.bar()
        before, ink_before = bar.value, bar.ink()
        bar.press(key)
        bar.inks_since_focus.append(bar.ink())
        assert bar.value not in (before, window.announced), f"{key} on {bar.name} goes unheard"
        window.announced = bar.value
        window.ink_moved |= bar.ink() is not None
        steps.append((f"{key} on {bar.name}", key, orca.change(bar, ink_before),
                      orca.change_braille(bar, ink_before)))

    def where_am_i():
        bar = window.bar()
        steps.append((f"where-am-I on {bar.name}", WHERE_AM_I, orca.where_am_i(bar),
                      orca.where_am_i_braille(bar)))

    def tab():
        window.focus = (window.focus + 1) % len(window.bars)
        bar = window.bar()
        bar.inks_since_focus = [bar.ink()]
        steps.append((f"Tab to {bar.name}", "Tab", orca.focus(bar), orca.braille(bar)))

    # Orca 43 keeps the last value it announced for any control and says
    # nothing when a bar's value changes to that same number, even on another
    # bar; a key that leaves the value as it is says nothing either. Each key
    # here therefore lands on a value other than the one the key before it
    # gave (press() checks it). Where-am-I never directly follows another
    # command on KP_Enter, which Orca would take for a double press.
    for key in ("Left", "Left", "Right", "Page_Down", "Home", "End", "Left"):
        press(key)
    where_am_i()
    for _ in range(4):  # Green, Blue, Yellow, Magenta
        tab()
        where_am_i()
    tab()
    for key in ("Left", "Left", "Left"):
        press(key)
    where_am_i()
    # On Cyan, at 99% ink after the three Lefts, the ink goes back to 100%,
    # stays there for two keys, and goes to 0%.
    for key in ("Right", "Page_Down", "End", "Home"):
        press(key)
    where_am_i()
    tab()
    where_am_i()
    tab()

    lines = window.flat_review()
    steps.append(("the start of a flat review", FLAT_REVIEW,
                  ["Entering flat review.", f"scroll bar {percent(window.bar().value)} percent."],
                  None))
    steps.append(("the first line", REVIEW_HOME, [lines[0]], f"{lines[0]} $l"))
    for number, line in enumerate(lines[1:], start=2):
        braille = re.sub(r"^scroll bar (\d+) percent\.$", r"scroll bar \1%", line)
        steps.append((f"line {number}", REVIEW_NEXT_LINE, [line], f"{braille} $l"))
    # Past the last line Orca says nothing more, so whatever it says before
    # leaving was a line too many.
    steps.append(("past the last line", REVIEW_NEXT_LINE, [], None))
    steps.append(("the end of the flat review", FLAT_REVIEW, ["Leaving flat review."], None))
    return steps


class OrcaLog:
    """What Orca has spoken and shown in braille so far, read from its debug log."""

    # Orca 48 puts a space before the voice.
    SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?[\[{]")
    BRAILLE = re.compile(r" - BRAILLE LINE:  '(.*)'$")

    def __init__(self, path):
        self.path = path
        self.rest = ""
        self.offset = 0
        self.speech = []
        self.braille = []

    def read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                log.seek(self.offset)
                text = log.read()
                self.offset = log.tell()
        except FileNotFoundError:
            return
        lines = (self.rest + text).split("\n")
        self.rest = lines.pop()
        for line in lines:
            if match := self.SPEECH.search(line):
                self.speech.append(match.group(1))
            elif match := self.BRAILLE.search(line):
                self.braille.append(match.group(1))


def wait_for(what, probe, processes):
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while not probe():
        for name, process in processes.items():
            if process.poll() is not None:
                raise AssertionError(f"{name} ended with status {process.returncode} "
                                     f"while waiting for {what}")
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, stdout=subprocess.PIPE,
                          text=True, timeout=TIMEOUT_SECONDS).stdout


def matches(text, expected):
    """Whether Orca's text is the one expected, or one of a tuple of them."""
    return text in expected if isinstance(expected, tuple) else text == expected


def run_steps(orca, log, processes):
    for what, key, speech, braille in script(orca):
        spoken, shown = len(log.speech), len(log.braille)
        if key:
            xdotool("key", key)

        def heard():
            log.read()
            said = log.speech[spoken:]
            if len(said) > len(speech) or not all(map(matches, said, speech)):
                raise AssertionError(f"{what}: Orca said {said!r}, expected {speech!r}")
            return len(said) == len(speech) and (
                braille is None or any(matches(line, braille) for line in log.braille[shown:]))

        if not speech:
            # Silence has no end to wait for: the next step's check catches
            # anything said late.
            continue
        try:
            wait_for(f"Orca to present {what}: {speech!r}, braille {braille!r}", heard,
                     processes)
        except AssertionError as error:
            raise AssertionError(f"{error}; Orca said {log.speech[spoken:]!r} and showed "
                                 f"{log.braille[shown:]!r}") from None
        print(f"PASS: {what}: {' | '.join(map(str, speech))}")


def end(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    orca_presentation, version = installed_orca()
    print(f"Orca {version} is installed: checking what it presents as {orca_presentation.peers}")
    with tempfile.TemporaryDirectory() as folder:
        log = OrcaLog(os.path.join(folder, "orca.log"))
        orca = subprocess.Popen(["/usr/bin/python3", RUNORCA, log.path],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes = {"Orca": orca}
        program = None
        try:
            def started():
                log.read()
                return "Screen reader on." in log.speech
            wait_for("Orca to start", started, processes)

            environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            program = subprocess.Popen([sys.argv[1]], env=environment)
            processes["the program"] = program
            window = xdotool("search", "--sync", "--name", "^Colour Explorer$").split()[0]
            xdotool("windowfocus", "--sync", window)
            run_steps(orca_presentation, log, processes)
        except AssertionError:
            log.read()
            print("Orca said, in order:", *log.speech, sep="\n  ", file=sys.stderr)
            raise
        finally:
            if program:
                end(program)
            end(orca)


if __name__ == "__main__":
    main()
