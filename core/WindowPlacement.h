// Where the main window opens, and what it remembers of itself between
// runs: its normal size and position, whether it was maximised, and the
// share of the splitter the user gave the order panel.
//
// The settings file keeps them in a section of its own, as one line
// "Placement=<x>,<y>,<width>,<height>,<maximised 0/1>,<order share>",
// the share in thousandths of the splitter (0: sized to the order's lines,
// the user never moved the splitter). A missing or damaged line means a
// first opening.
//
// Geometry is in Qt's device-independent pixels; the available areas are
// the screens' areas without task bars.
//
// Thread safety: plain functions.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>

namespace core {

inline constexpr char kWindowSection[] = "Window";
inline constexpr char kKeyPlacement[] = "Placement";

struct WindowPlacement {
    QRect normal;  // the window's inside, as QWidget::normalGeometry gives it
    bool maximized = false;
    int orderShare = 0;  // thousandths; 0: the order panel follows its lines

    bool operator==(const WindowPlacement&) const = default;
};

// "x,y,w,h,m,s" and back; nothing for a text that is not six numbers in
// range.
std::string PlacementText(const WindowPlacement& placement);
std::optional<WindowPlacement> ParsePlacement(const std::string& text);

// The room a window's frame (title bar and borders) takes around its
// inside: what keeps the frame on the screen too.
inline constexpr int kFrameSide = 8;
inline constexpr int kFrameTop = 32;

// The share of the primary screen's room (per cent of its width and of its
// height) a first opening takes when that is more than the designed size.
inline constexpr int kFirstShare = 85;

// The inside rectangle to open at. The saved rectangle when its frame lies
// wholly in one of `areas`; else kFirstShare of `primary`'s room, at least
// `preferred` and at most the room, centred there with its frame.
QRect PlaceWindow(const std::optional<QRect>& saved, QSize preferred, const QList<QRect>& areas,
                  const QRect& primary);

}  // namespace core
