#pragma once

class QIcon;

// The window's icon, decoded when the program is compiled from the
// colour-explorer.xpm that the build draws (packaging/drawicon.cpp), so
// that start-up does not parse it. It understands the colours
// that the icon uses, "#RRGGBB" and "None"; any other fails the build.
QIcon programIcon();
