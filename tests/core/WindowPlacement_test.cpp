// Where the main window opens: a remembered place while it is on a screen,
// else most of the screen, at least the designed size where it fits, frame
// included.
#include "core/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using core::PlaceWindow;

TEST(WindowPlacement, OpensOnAScreenWhateverItsSize) {
    const QRect wide(0, 0, 1920, 1040);
    // 1024x768 at a scale of 1.5, less a task bar.
    const QRect small(0, 0, 682, 482);
    const QRect right(1920, 0, 1280, 984);
    const QSize preferred(900, 682);
    struct Case {
        const char* name;
        std::optional<QRect> saved;
        QList<QRect> areas;
        QRect primary;
        QRect placed;
    } const cases[] = {
        {"first opening, large screen", std::nullopt, {wide}, wide, QRect(151, 95, 1618, 850)},
        {"first opening, small screen", std::nullopt, {small}, small, QRect(8, 32, 666, 442)},
        {"remembered, on the second screen",
         QRect(2000, 100, 800, 600),
         {wide, right},
         wide,
         QRect(2000, 100, 800, 600)},
        {"remembered on a screen that is gone",
         QRect(2000, 100, 800, 600),
         {wide},
         wide,
         QRect(151, 95, 1618, 850)},
        {"remembered with the title bar off the top",
         QRect(100, 10, 800, 600),
         {wide},
         wide,
         QRect(151, 95, 1618, 850)},
        {"remembered larger than the screen now",
         QRect(8, 32, 1900, 1000),
         {small},
         small,
         QRect(8, 32, 666, 442)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceWindow(c.saved, preferred, c.areas, c.primary), c.placed) << c.name;
}

TEST(WindowPlacement, TextRoundTripsAndDamageMeansNothing) {
    const core::WindowPlacement placement{QRect(-5, 20, 900, 682), true, 250};
    EXPECT_EQ(core::PlacementText(placement), "-5,20,900,682,1,250");
    EXPECT_EQ(core::ParsePlacement(core::PlacementText(placement)), placement);
    for (const char* damaged : {"", "1,2,3,4,0", "1,2,0,4,0,0", "1,2,3,4,2,0", "1,2,3,4,0,1000",
                                "a,2,3,4,0,0", "1,2,3,4,0,0,7", "1,2,999999,4,0,0"})
        EXPECT_FALSE(core::ParsePlacement(damaged).has_value()) << damaged;
}

}  // namespace
