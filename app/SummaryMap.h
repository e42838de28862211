#pragma once
// The map of the summary: one square tile per state and territory, each in its usual place
// on a grid (a fixed table of code, row and column, see SummaryMap.cpp), shaded by its
// number of blocks from light to dark (none: a neutral grey), with its code and count on it
// and its name and figures in its tooltip. The territories and the military codes sit in a
// row of their own below the states. A click on a tile says which place it was.
//
// The tiles scale with the widget: the grid is fitted into it, centred. UI thread only.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstddef>

#include "RunSummary.h"

namespace tallistro {

class SummaryMap final : public QWidget {
    Q_OBJECT
public:
    explicit SummaryMap(QWidget* parent = nullptr);

    void SetSummary(const RunSummary& summary);

    // The tile of the place (SummaryPlaceOf); every place has one.
    QRect TileRect(std::size_t place) const;
    // The place whose tile holds the point, or kSummaryPlaceCount for none.
    std::size_t PlaceAt(const QPoint& point) const;
    // "California (CA)", then its blocks, distinct blocks and those with a matching ZIP.
    QString TileToolTip(std::size_t place) const;
    // A tile's colour for a count, against the largest count of any place.
    static QColor ShadeOf(std::uint64_t blocks, std::uint64_t largest);

    QSize sizeHint() const override;

signals:
    void PlaceClicked(std::size_t place);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int TileSize() const;
    QPoint GridOrigin() const;

    RunSummary m_summary;
    std::uint64_t m_largest = 0;  // the most blocks of any place
};

// The name of the place: "California", "Armed Forces Europe".
QString SummaryPlaceName(std::size_t place);

}  // namespace tallistro
