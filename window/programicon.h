#pragma once

class QIcon;

// The window's icon, decoded from colour-explorer.xpm when the program is
// compiled, so that start-up does not parse it. It understands the colours
// that the icon uses, "#RRGGBB" and "None"; any other fails the build.
QIcon programIcon();
