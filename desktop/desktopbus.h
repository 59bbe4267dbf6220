#pragma once

// What the desktop says over the session bus, asked before Qt starts: each
// a short synchronous call through libdbus on a private connection that is
// closed again, so that it needs no event loop and leaves no thread or
// connection behind. It changes nothing, and a desktop that does not answer
// within a second (three for the portal) counts as saying no.

// Whether mutter scales X windows up on a monitor, drawn at fewer pixels
// than it shows them with: it lays out its monitors in logical units (GNOME's
// fractional scaling) and one of them has a larger scale than mutter tells
// X clients to draw at. That is 1, except with mutter 47's
// xwayland-native-scaling, where X clients draw at the largest monitor scale
// rounded up, which mutter at most scales down.
bool mutterScalesXWindowsUp();

// Whether the desktop portal (xdg-desktop-portal), which Qt's GNOME title
// bar asks which buttons to draw, answers that the title bar has a close
// button. The portal is started for the call if it is not running; a
// session without one, or with one that has no GNOME settings, says no.
bool desktopPortalOffersClose();
