#pragma once

#include <functional>

#include "scrapers/Fetching.h"

namespace tovrenic {

class MainWindow;

// Runs one briefing query inside a click, with the wait cursor showing, and hands it how to
// fetch: the query's own cancel token, which closing the window cancels (the query then gives
// up the fetches still to come and writes nothing); each transfer on a worker thread while the
// window keeps handling the window system's events (it repaints, and the window manager's close
// request and Esc take effect at once); the rest of the user's input held back, to run only
// where a request lets pending messages be handled between its steps.
void RunQuery(MainWindow& window, const std::function<void(const Fetching&)>& query);

}  // namespace tovrenic
