#pragma once

// The queries of the Win32 window: each click's query with its own cancel token, its transfers
// on a worker thread while the window keeps repainting, and the window's pending messages
// handled where a request lets them be.

#include <functional>

#include "scrapers/Fetching.h"
#include "win32/MainWindow.h"

namespace tovrenic::win32 {

// Runs one briefing query inside a click, with the wait cursor showing, and hands it how to
// fetch: the query's own cancel token, which closing the window cancels (the query then gives
// up the fetches still to come and writes nothing); each transfer on a worker thread while the
// window keeps handling the system's messages (it repaints, and its close box and Esc take
// effect at once); the rest of the user's input held back, to run only where a request lets
// pending messages be handled between its steps.
void RunQuery(MainWindow& window, const std::function<void(const Fetching&)>& query);

// Handles the window's pending messages: the input held back first, in its order, then whatever
// the queue holds. A quit message stays for the message loop.
void HandlePendingMessages(MainWindow& window);

}  // namespace tovrenic::win32
