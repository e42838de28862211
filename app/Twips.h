#pragma once
// The window's layout is given in twips: 1440 to the inch, 15 to a pixel at 96 dpi.
// Qt scales pixels for higher densities itself.

#include <QRect>

namespace tallistro {

constexpr int TwipsToPixels(int twips) {
    return (twips + 7) / 15;
}

constexpr QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

}  // namespace tallistro
