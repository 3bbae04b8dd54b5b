#pragma once

namespace update {

// Makes KolApp::getUpdater build its chains from this folder's checkers:
// the app checker first, then the catalogue checker, both with the chain's
// flag. The app folder cannot name them itself (this folder builds on it),
// so the entry object installs them, as it installs the screen root.
class UpdateCheckers {
public:
    UpdateCheckers() = delete;

    static void install();
};

} // namespace update
