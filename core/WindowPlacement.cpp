#include "core/WindowPlacement.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace core {

std::string PlacementText(const WindowPlacement& p) {
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(p.normal.x())
        .arg(p.normal.y())
        .arg(p.normal.width())
        .arg(p.normal.height())
        .arg(p.maximized ? 1 : 0)
        .arg(p.orderShare)
        .toStdString();
}

std::optional<WindowPlacement> ParsePlacement(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 6) return std::nullopt;
    int values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // Sizes a screen can show; a share that leaves both panels room.
    constexpr int kLargest = 100000;
    if (values[2] <= 0 || values[3] <= 0 || values[2] > kLargest || values[3] > kLargest ||
        std::abs(values[0]) > kLargest || std::abs(values[1]) > kLargest ||
        (values[4] != 0 && values[4] != 1) || values[5] < 0 || values[5] >= 1000)
        return std::nullopt;
    return WindowPlacement{QRect(values[0], values[1], values[2], values[3]), values[4] == 1,
                           values[5]};
}

namespace {

QRect WithFrame(const QRect& inside) {
    return inside.adjusted(-kFrameSide, -kFrameTop, kFrameSide, kFrameSide);
}

}  // namespace

QRect PlaceWindow(const std::optional<QRect>& saved, QSize preferred, const QList<QRect>& areas,
                  const QRect& primary) {
    if (saved) {
        for (const QRect& area : areas)
            if (area.contains(WithFrame(*saved))) return *saved;
    }
    const QSize room(primary.width() - 2 * kFrameSide, primary.height() - kFrameTop - kFrameSide);
    // A large screen gets a large window: most of it, never less than the
    // designed size, which a small screen shrinks.
    const QSize suited(std::max(preferred.width(), room.width() * kFirstShare / 100),
                       std::max(preferred.height(), room.height() * kFirstShare / 100));
    const QSize size = suited.boundedTo(room).expandedTo(QSize(1, 1));
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(primary.center());
    // The frame's top and left stay on the screen when the room is tight.
    placed.moveLeft(std::max(placed.left(), primary.left() + kFrameSide));
    placed.moveTop(std::max(placed.top(), primary.top() + kFrameTop));
    return placed;
}

}  // namespace core
