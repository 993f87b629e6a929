#pragma once
// The demo Computer screens drawn in code (no stored media): a 1280 × 800
// page per slot in the slot's colour, with the slot number and a running
// frame counter in block digits, the page's address in its address bar, a
// marker where the last click landed, the last typed text in its first
// field, the last named key as a key cap and a mark for the last scroll.
// Encoded as JPEG. Qt Gui lives here only, so the stand-in server's core
// library and the core test suites link no Gui; `tolvane-homesim` and the UI and desktop suites install it.

#include "homesim/demo/ComputerDemo.h"

#include <QtCore/QByteArray>

class QImage;

namespace tolvane::homesim::ComputerFrames {

inline constexpr int width = 1280;
inline constexpr int height = 800;

QImage draw(const ComputerDemoScreen& screen);
/// `draw` encoded as JPEG at `quality`.
QByteArray jpeg(const ComputerDemoScreen& screen, int quality = 70);
/// Makes `jpeg` the demo's frame source.
void install();

} // namespace tolvane::homesim::ComputerFrames
