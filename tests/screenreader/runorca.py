#!/usr/bin/python3
"""Runs Debian's Orca as its own command does, with a debug log as its only output.

Usage: runorca.py LOG

Orca starts with its settings under XDG_DATA_HOME and writes what it would
speak ("SPEECH OUTPUT") and show in braille ("BRAILLE LINE") to LOG. It gets no
speech server and no braille display, so a test never speaks aloud nor writes
on a braille display that happens to be attached, and it does not echo the
keys it is sent. Unlike the orca command, it starts even when the user runs
an Orca of their own: that one serves another accessibility bus and never
meets this one, nor does this one end it.
"""

import sys

# Without BrlAPI Orca drives no braille display, yet still composes and logs
# every braille line.
sys.modules["brlapi"] = None

from orca import debug, orca  # noqa: E402

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
# Line by line, so that a reader sees each line as soon as Orca has it.
debug.debugFile = open(sys.argv[1], "w", buffering=1)

settings = orca.getSettingsManager()
settings.activate(None, {"speechServerFactory": None, "enableKeyEcho": False})
sys.path.insert(0, settings.getPrefsDir())
sys.exit(orca.main())
