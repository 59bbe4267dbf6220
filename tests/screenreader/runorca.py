#!/usr/bin/python3
"""Runs Debian's Orca as its own command does, with a debug log as its only output.

Usage: runorca.py LOG

Orca keeps its settings under XDG_DATA_HOME and writes what it would speak
("SPEECH OUTPUT") and show in braille ("BRAILLE LINE") to LOG. It gets no
speech server and no braille display, so a test never speaks aloud nor writes
on a braille display that happens to be attached. Unlike the orca command, it
starts even when the user runs an Orca of their own: that one serves another
accessibility bus and never meets this one, nor does this one end it.
"""

import sys

# Without BrlAPI Orca drives no braille display, yet still composes and logs
# every braille line.
sys.modules["brlapi"] = None

from orca import debug, orca, settings_manager  # noqa: E402

debug.debugLevel = debug.LEVEL_INFO
# Line by line, so that a reader sees each line as soon as Orca has it.
debug.debugFile = open(sys.argv[1], "w", buffering=1)

settings = {
    # Speech goes to the log alone.
    "speechServerFactory": None,
    # Orca's echo of each key pressed is its own speech, not the program's.
    "enableKeyEcho": False,
}
if hasattr(settings_manager, "get_manager"):
    # Orca 48 and later.
    manager = settings_manager.get_manager()
    prefs_dir = manager.get_prefs_dir
else:
    # Orca 43.
    manager = settings_manager.getManager()
    prefs_dir = manager.getPrefsDir
    debug.eventDebugLevel = debug.LEVEL_OFF
    # On a busy machine Orca's ten seconds for starting up can pass, and it
    # would end itself; whoever runs it has a timeout of their own. Orca 48
    # no longer checks.
    settings["timeoutTime"] = 0
manager.activate(None, settings)
sys.path.insert(0, prefs_dir())
sys.exit(orca.main())
