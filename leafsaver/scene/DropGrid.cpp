/*
 * Computes the resting points for a screen size and fills a position list with them in shuffled
 * order. BuildDropGrid draws on DropGridPoints, which sizes its loops with DropGridSize.
 */
#include "leafsaver/scene/DropGrid.h"

#include "leafsaver/scene/LeafBook.h"
#include "platform/sys/Random.h"

#include <memory>

namespace {

constexpr int Spacing = 60;
constexpr int HalfSpacing = 30;

} // namespace

TGridSize DropGridSize(int screenWidth, int screenHeight)
{
    // 640 × 480 gives 610 / 60 + 1 = 11 columns and 450 / 60 + 1 = 8 rows. Division truncates
    // toward zero, so a width of 0 still gives one column.
    return { (screenWidth - HalfSpacing) / Spacing + 1, (screenHeight - HalfSpacing) / Spacing + 1 };
}

std::vector<TPoint> DropGridPoints(int screenWidth, int screenHeight)
{
    const TGridSize size = DropGridSize(screenWidth, screenHeight);
    std::vector<TPoint> points;
    if (size.Columns <= 0 || size.Rows <= 0)
        return points;
    points.reserve(size_t(size.Columns) * size_t(size.Rows));
    bool shift = true;
    for (int i = 0; i < size.Columns; ++i) {
        for (int j = 0; j < size.Rows; ++j) {
            const int x = shift ? Spacing * i + HalfSpacing : Spacing * i;
            shift = !shift;
            points.push_back({ x, Spacing * j + HalfSpacing });
        }
    }
    return points;
}

void BuildDropGrid(TPosList& positions, int screenWidth, int screenHeight)
{
    // The + 1 makes the end of the list a possible place too.
    for (const TPoint& p : DropGridPoints(screenWidth, screenHeight))
        positions.Insert(Random(positions.Count() + 1), std::make_unique<TPos>(p.X, p.Y));
}
