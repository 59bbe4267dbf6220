#pragma once

class QPalette;

// The window's colours, the program's own: dark captions on the labels'
// white, a light grey background that no swatch shows at start-up, and the
// bars' faces, frames and focus. Light or dark, a desktop's colour scheme,
// platform theme or style changes none of them; the title bar, which the
// window manager draws, is the desktop's.
QPalette windowPalette();
