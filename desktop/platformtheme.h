#pragma once

// Keeps Qt to its own generic platform theme, unless QT_QPA_PLATFORMTHEME
// names one. The window's colours, bars and faces are its own, so a desktop's
// theme would change nothing it shows; but Qt's GTK theme starts GTK, whose
// handler for a broken display connection ends the program without a word
// (Qt's says so in one line), and any desktop theme costs start-up time and
// memory. See docs/desktops.md.
void keepToQtsOwnTheme();
