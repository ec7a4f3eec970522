#pragma once

// The built-in pictures: the main window's background, and the emblem of the
// splash and about windows.

#include <QPixmap>

#include <functional>

class QObject;

namespace ulvex::shellpictures {

// The background, decoded once per run (a large picture: it is decoded on a
// thread of its own, started by prepareBackground or the first request).
void prepareBackground();
QPixmap background(); // waits for the decoding when it is still running
// Calls `ready` with the background on the receiver's thread: at once when it
// is decoded, else when it is. Nothing when the receiver is gone by then.
void whenBackgroundReady(QObject* receiver, std::function<void(const QPixmap&)> ready);

QPixmap emblem(); // decoded once per run

} // namespace ulvex::shellpictures
