/*
 * Turns the XPM's text into a constant array of pixels during compilation, leaving programIcon()
 * only to wrap it in an image and copy that to a pixmap. The header's counts tell where the colour
 * lines end and the rows begin. Each colour line fills a palette slot, and each two-character key
 * in a row then looks its slot up.
 */
#include "programicon.h"

#include "colour-explorer.xpm"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <array>
#include <string_view>

namespace {

struct XpmHeader
{
    int width = 0;
    int height = 0;
    int colours = 0;
    int charsPerPixel = 0;
};

constexpr XpmHeader headerOf(std::string_view line)
{
    int values[4] = {};
    for (int &value : values) {
        while (line.front() == ' ')
            line.remove_prefix(1);
        for (; !line.empty() && line.front() != ' '; line.remove_prefix(1))
            value = value * 10 + (line.front() - '0');
    }
    return {values[0], values[1], values[2], values[3]};
}

constexpr XpmHeader header = headerOf(colour_explorer_xpm[0]);
static_assert(header.charsPerPixel == 2, "a pixel's key indexes a table of two characters");

constexpr int keyOf(std::string_view key)
{
    // Printable ASCII gives 0 to 94 per character, so the largest index, 94 * 96 + 94 = 9118, fits
    // the palette's 9216 slots.
    return (key[0] - ' ') * 96 + (key[1] - ' ');
}

constexpr QRgb colourOf(std::string_view value)
{
    if (value == "None")
        return 0;
    if (value.size() != 7 || value.front() != '#')
        throw "the icon uses a colour other than #RRGGBB and None";
    // Six digits shift the starting 0xff up into the alpha byte: "#0000ff" gives 0xff0000ff,
    // opaque blue.
    QRgb rgb = 0xff;
    for (char digit : value.substr(1))
        rgb = rgb * 16 + (digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
    return rgb;
}

// ARGB32 pixels, row by row.
constexpr auto pixels = [] {
    std::array<QRgb, 96 * 96> palette {};
    for (int colour = 1; colour <= header.colours; ++colour) {
        const std::string_view line = colour_explorer_xpm[colour];
        // The search starts past the key, since a key such as " c" would itself match.
        const std::size_t value = line.find(" c ", header.charsPerPixel);
        palette[keyOf(line)] = colourOf(line.substr(value + 3));
    }
    std::array<QRgb, std::size_t(header.width) * header.height> image {};
    for (int y = 0; y < header.height; ++y) {
        const std::string_view row = colour_explorer_xpm[1 + header.colours + y];
        // A key with no colour line reads a zero slot and comes out transparent, with no error.
        for (int x = 0; x < header.width; ++x)
            image[y * header.width + x] = palette[keyOf(row.substr(x * header.charsPerPixel))];
    }
    return image;
}();

} // namespace

QIcon programIcon()
{
    // QImage borrows the array without copying it, which holds because pixels is static.
    const QImage image(reinterpret_cast<const uchar *>(pixels.data()), header.width, header.height,
                       QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image));
}
