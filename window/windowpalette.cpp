#include "windowpalette.h"

#include <QPalette>

namespace {

struct RoleColour
{
    QPalette::ColorRole role;
    QRgb colour;
};

// The light palette that Qt's Fusion style has where no desktop asks for
// anything else, which the window was first made with.
constexpr RoleColour colours[] = {
    {.role = QPalette::Window, .colour = 0xefefef},
    {.role = QPalette::WindowText, .colour = 0x000000},
    {.role = QPalette::Base, .colour = 0xffffff},
    {.role = QPalette::AlternateBase, .colour = 0xf7f7f7},
    {.role = QPalette::Text, .colour = 0x000000},
    {.role = QPalette::BrightText, .colour = 0xffffff},
    {.role = QPalette::Button, .colour = 0xefefef},
    {.role = QPalette::ButtonText, .colour = 0x000000},
    {.role = QPalette::Light, .colour = 0xffffff},
    {.role = QPalette::Midlight, .colour = 0xcacaca},
    {.role = QPalette::Mid, .colour = 0xb8b8b8},
    {.role = QPalette::Dark, .colour = 0x9f9f9f},
    {.role = QPalette::Shadow, .colour = 0x767676},
    {.role = QPalette::Highlight, .colour = 0x308cc6},
    {.role = QPalette::HighlightedText, .colour = 0xffffff},
    {.role = QPalette::Link, .colour = 0x0000ff},
    {.role = QPalette::LinkVisited, .colour = 0xff00ff},
    {.role = QPalette::ToolTipBase, .colour = 0xffffdc},
    {.role = QPalette::ToolTipText, .colour = 0x000000},
};

} // namespace

QPalette windowPalette()
{
    // Built from colours alone: a default QPalette would copy the
    // application's, which is the desktop's. Every group is alike, so that
    // the window looks the same whether it is active or not.
    QPalette palette(QColor(0xefefef), QColor(0xefefef));
    for (const RoleColour &each : colours)
        palette.setColor(QPalette::All, each.role, QColor(each.colour));
    palette.setResolveMask(QPalette::ResolveMask(~0ull));
    return palette;
}
