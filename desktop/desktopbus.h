#pragma once

// What the desktop says over the session bus, asked before Qt starts: each
// a short synchronous call through libdbus on a private connection that is
// closed again, so that it needs no event loop and leaves no thread or
// connection behind. It changes nothing, and a desktop that does not answer
// within a second (three for the portal) counts as saying no.

// Whether mutter draws X windows at one pixel per logical unit and scales
// them up on a monitor: it lays out its monitors in logical units (GNOME's
// fractional scaling) and one of them has a scale other than 1.
bool mutterScalesXWindowsUp();

// Whether the desktop portal (xdg-desktop-portal), which Qt's GNOME title
// bar asks which buttons to draw, answers that the title bar has a close
// button. The portal is started for the call if it is not running; a
// session without one, or with one that has no GNOME settings, says no.
bool desktopPortalOffersClose();
