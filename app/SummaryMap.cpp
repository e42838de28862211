/*
 * Draws a tile map of places and reports hovers and clicks on it. A fixed constexpr table gives
 * each place a cell on a 12 by 10 grid, and a compile-time inverse table maps a place index (from
 * SummaryPlaceOf) to its tile, so naming, geometry and painting can look a place up directly.
 * SetSummary stores the figures and the largest block count, and paintEvent uses that count in
 * ShadeOf to colour every tile on a log scale. TileRect derives each tile's rectangle from the
 * widget's current size, and PlaceAt searches those same rectangles, so clicks and tooltips hit
 * exactly the tiles that were painted.
 */
#include "SummaryMap.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace tallistro {

namespace {

// One grid cell: code is the key given to SummaryPlaceOf; row and column count from the top-left
// and must stay inside kRows by kColumns.
struct Tile {
    std::string_view code;
    std::string_view name;
    int row;
    int column;
};

// The grid: 12 columns; rows 0-7 the states and DC roughly where they lie, row 9 the
// territories, then the military codes after a gap.
constexpr std::array<Tile, kSummaryPlaceCount> kTiles = {{
    {"AK", "Alaska", 0, 0},
    {"ME", "Maine", 0, 11},
    {"VT", "Vermont", 1, 10},
    {"NH", "New Hampshire", 1, 11},
    {"WA", "Washington", 2, 1},
    {"ID", "Idaho", 2, 2},
    {"MT", "Montana", 2, 3},
    {"ND", "North Dakota", 2, 4},
    {"MN", "Minnesota", 2, 5},
    {"IL", "Illinois", 2, 6},
    {"WI", "Wisconsin", 2, 7},
    {"MI", "Michigan", 2, 8},
    {"NY", "New York", 2, 9},
    {"RI", "Rhode Island", 2, 10},
    {"MA", "Massachusetts", 2, 11},
    {"OR", "Oregon", 3, 1},
    {"NV", "Nevada", 3, 2},
    {"WY", "Wyoming", 3, 3},
    {"SD", "South Dakota", 3, 4},
    {"IA", "Iowa", 3, 5},
    {"IN", "Indiana", 3, 6},
    {"OH", "Ohio", 3, 7},
    {"PA", "Pennsylvania", 3, 8},
    {"NJ", "New Jersey", 3, 9},
    {"CT", "Connecticut", 3, 10},
    {"CA", "California", 4, 1},
    {"UT", "Utah", 4, 2},
    {"CO", "Colorado", 4, 3},
    {"NE", "Nebraska", 4, 4},
    {"MO", "Missouri", 4, 5},
    {"KY", "Kentucky", 4, 6},
    {"WV", "West Virginia", 4, 7},
    {"VA", "Virginia", 4, 8},
    {"MD", "Maryland", 4, 9},
    {"DE", "Delaware", 4, 10},
    {"AZ", "Arizona", 5, 2},
    {"NM", "New Mexico", 5, 3},
    {"KS", "Kansas", 5, 4},
    {"AR", "Arkansas", 5, 5},
    {"TN", "Tennessee", 5, 6},
    {"NC", "North Carolina", 5, 7},
    {"SC", "South Carolina", 5, 8},
    {"DC", "District of Columbia", 5, 9},
    {"OK", "Oklahoma", 6, 4},
    {"LA", "Louisiana", 6, 5},
    {"MS", "Mississippi", 6, 6},
    {"AL", "Alabama", 6, 7},
    {"GA", "Georgia", 6, 8},
    {"HI", "Hawaii", 7, 0},
    {"TX", "Texas", 7, 4},
    {"FL", "Florida", 7, 9},
    {"PR", "Puerto Rico", 9, 0},
    {"VI", "U.S. Virgin Islands", 9, 1},
    {"GU", "Guam", 9, 2},
    {"AS", "American Samoa", 9, 3},
    {"MP", "Northern Mariana Islands", 9, 4},
    {"FM", "Micronesia", 9, 5},
    {"MH", "Marshall Islands", 9, 6},
    {"AA", "Armed Forces Americas", 9, 9},
    {"AE", "Armed Forces Europe", 9, 10},
    {"AP", "Armed Forces Pacific", 9, 11},
}};
// Grid size in cells; row 8 is left empty as the gap above the territories row.
constexpr int kColumns = 12;
constexpr int kRows = 10;

// The tiles by place, so the table above may list them in the map's order.
constexpr std::array<std::size_t, kSummaryPlaceCount> MakeTileOfPlace() {
    // Entry p ends up holding the index in kTiles of the tile whose code SummaryPlaceOf maps to p;
    // the static_assert below is what guarantees every entry is written rather than left at 0,
    // which would point at kTiles[0].
    std::array<std::size_t, kSummaryPlaceCount> tileOf{};
    for (std::size_t tile = 0; tile < kTiles.size(); ++tile) {
        tileOf[SummaryPlaceOf(kTiles[tile].code)] = tile;
    }
    return tileOf;
}
constexpr std::array<std::size_t, kSummaryPlaceCount> kTileOfPlace = MakeTileOfPlace();

// Every place has exactly one tile and no two tiles share a cell.
constexpr bool TilesCoverEveryPlaceOnce() {
    std::array<bool, kSummaryPlaceCount> seen{};
    for (std::size_t a = 0; a < kTiles.size(); ++a) {
        const std::size_t place = SummaryPlaceOf(kTiles[a].code);
        // The range test comes before seen[place] so an unknown code cannot index past the array.
        if (place >= kSummaryPlaceCount || seen[place]) {
            return false;
        }
        seen[place] = true;
        // Each tile is compared with every earlier one; quadratic, but it runs only during
        // compilation.
        for (std::size_t b = 0; b < a; ++b) {
            if (kTiles[a].row == kTiles[b].row && kTiles[a].column == kTiles[b].column) {
                return false;
            }
        }
    }
    return true;
}
// An edited table that drops, repeats or overlaps a tile fails to build here.
static_assert(TilesCoverEveryPlaceOnce());

// kNoBlocks is used for places with no blocks; kFewest and kMost are the two ends of the shading
// ramp.
const QColor kNoBlocks(0xE6, 0xE6, 0xE6);
const QColor kFewest(0xDE, 0xEB, 0xF7);
const QColor kMost(0x08, 0x30, 0x6B);

// Linear blend rounded to the nearest integer: t = 0 gives from, t = 1 gives to; from 222 to 8 at
// t = 0.5 gives 222 - 107 = 115.
int Mix(int from, int to, double t) {
    return static_cast<int>(std::lround(from + (to - from) * t));
}

}  // namespace

// place must be below kSummaryPlaceCount: it indexes kTileOfPlace unchecked.
QString SummaryPlaceName(std::size_t place) {
    const std::string_view name = kTiles[kTileOfPlace[place]].name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

SummaryMap::SummaryMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("summaryMap"));
    // At least 24 pixels per cell, 288 by 240, so the codes stay legible.
    setMinimumSize(kColumns * 24, kRows * 24);
    // Tooltips arrive as ToolTip events and clicks as presses, so no move events are needed.
    setMouseTracking(false);
}

void SummaryMap::SetSummary(const RunSummary& summary) {
    m_summary = summary;
    m_largest = 0;
    for (std::size_t place = 0; place < kSummaryPlaceCount; ++place) {
        // Recomputed on every call, so shades are always relative to the current summary's largest
        // place.
        m_largest = std::max(m_largest, summary.Place(place).blocks);
    }
    update();
}

QColor SummaryMap::ShadeOf(std::uint64_t blocks, std::uint64_t largest) {
    // Zero blocks, or an all-empty summary, gives the neutral colour and avoids taking log(0).
    if (blocks == 0 || largest == 0) {
        return kNoBlocks;
    }
    // A logarithmic scale: a few big states would otherwise leave every other one pale.
    const double t = largest == 1 ? 1.0
                                  : std::log(static_cast<double>(blocks)) /
                                        std::log(static_cast<double>(largest));
    return QColor(Mix(kFewest.red(), kMost.red(), t), Mix(kFewest.green(), kMost.green(), t),
                  Mix(kFewest.blue(), kMost.blue(), t));
}

QSize SummaryMap::sizeHint() const {
    // The preferred size is 52 pixels per cell: 624 by 520.
    return {kColumns * 52, kRows * 52};
}

int SummaryMap::TileSize() const {
    // The smaller of the per-column and per-row fits keeps the cells square and the whole grid
    // inside the widget; at 700 by 400 that is min(58, 40) = 40. The floor of 1 keeps a tiny
    // widget from getting zero-sized tiles.
    return std::max(1, std::min(width() / kColumns, height() / kRows));
}

QPoint SummaryMap::GridOrigin() const {
    const int size = TileSize();
    // Centres the leftover space: at 700 by 400 with 40-pixel cells the origin is ((700 - 480) /
    // 2, 0) = (110, 0).
    return {(width() - size * kColumns) / 2, (height() - size * kRows) / 2};
}

QRect SummaryMap::TileRect(std::size_t place) const {
    const Tile& tile = kTiles[kTileOfPlace[place]];
    const int size = TileSize();
    const QPoint origin = GridOrigin();
    // A gap of a tenth of a tile between neighbours.
    const int gap = std::max(1, size / 10);
    // With size 40, gap 4 and origin (110, 0), the tile at row 2, column 3 is at (110 + 120 + 2,
    // 80 + 2) = (232, 82) and is 36 by 36; half the gap on each side keeps neighbours apart.
    return {origin.x() + tile.column * size + gap / 2, origin.y() + tile.row * size + gap / 2,
            size - gap, size - gap};
}

std::size_t SummaryMap::PlaceAt(const QPoint& point) const {
    // Linear search over every tile; points in the gaps or outside the grid fall through to
    // kSummaryPlaceCount, which callers test for.
    for (std::size_t place = 0; place < kSummaryPlaceCount; ++place) {
        if (TileRect(place).contains(point)) {
            return place;
        }
    }
    return kSummaryPlaceCount;
}

QString SummaryMap::TileToolTip(std::size_t place) const {
    const BlockFigures& figures = m_summary.Place(place);
    const std::string_view code = SummaryPlaceCode(place);
    // The name and code are filled in one arg call, so a % in the name is not taken as a later
    // marker.
    return QStringLiteral("%1 (%2)\n%3 block(s), %4 distinct\n%5 with a matching ZIP")
        .arg(SummaryPlaceName(place),
             QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())))
        .arg(figures.blocks)
        .arg(figures.distinct)
        .arg(figures.matching);
}

void SummaryMap::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    QFont codeFont = font();
    codeFont.setBold(true);
    // Font sizes follow the tile: the code a quarter of it, the count a fifth, with floors of 6
    // and 5 pixels.
    codeFont.setPixelSize(std::max(6, TileSize() / 4));
    QFont countFont = font();
    countFont.setPixelSize(std::max(5, TileSize() / 5));
    for (std::size_t place = 0; place < kSummaryPlaceCount; ++place) {
        const QRect tile = TileRect(place);
        const std::uint64_t blocks = m_summary.Place(place).blocks;
        const QColor shade = ShadeOf(blocks, m_largest);
        painter.fillRect(tile, shade);
        // White text on dark shades and black on light ones, so the text stays readable at both
        // ends of the ramp.
        painter.setPen(shade.lightnessF() < 0.55 ? Qt::white : Qt::black);
        const std::string_view code = SummaryPlaceCode(place);
        // The code sits at the bottom of the upper 11/20 and the count at the top of the rest, so
        // the two lines meet near the middle; for a 36-pixel tile that is 19 and 17 pixels, the
        // lower part starting just below upper.bottom().
        const QRect upper(tile.x(), tile.y(), tile.width(), tile.height() * 11 / 20);
        const QRect lower(tile.x(), upper.bottom() + 1, tile.width(),
                          tile.height() - upper.height());
        painter.setFont(codeFont);
        painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom,
                         QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())));
        painter.setFont(countFont);
        painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, QString::number(blocks));
    }
}

void SummaryMap::mousePressEvent(QMouseEvent* event) {
    const std::size_t place = PlaceAt(event->position().toPoint());
    // Only a left press on a tile emits; presses in gaps or with other buttons do not.
    if (event->button() == Qt::LeftButton && place < kSummaryPlaceCount) {
        emit PlaceClicked(place);
    }
    // The press is still passed to QWidget for its default handling.
    QWidget::mousePressEvent(event);
}

bool SummaryMap::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::size_t place = PlaceAt(help->pos());
        if (place < kSummaryPlaceCount) {
            QToolTip::showText(help->globalPos(), TileToolTip(place), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // Returns true in both cases, so QWidget's own tooltip handling never runs for this
        // widget.
        return true;
    }
    return QWidget::event(event);
}

}  // namespace tallistro
