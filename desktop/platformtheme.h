#pragma once

// Whether Qt takes the desktop's own platform theme: it does not, unless
// QT_QPA_PLATFORMTHEME names one. Qt then uses its generic theme where it
// would have picked one by the desktop: the GTK theme on GNOME, Xfce, MATE,
// Cinnamon and the other desktops it counts as GTK ones, the KDE theme on
// Plasma. It changes nothing else: Qt's platform, scale and screen reader
// bridge, and the title bar that Qt draws on GNOME's Wayland, are chosen
// apart from the theme.
//
// The window's colours, bars and caption faces are the program's own, and it
// opens no dialog, so a desktop's theme would change nothing that it shows.
// But the GTK theme starts GTK, which opens a display connection of its own
// and puts its handler in Xlib's place for a connection that breaks: when the
// display goes away, that handler and Qt race to end the program, and GTK's
// ends it at once without a word, where Qt's says in one line that the
// display went away. Loading a desktop's theme also costs start-up time and
// memory.
void keepToQtsOwnTheme();
