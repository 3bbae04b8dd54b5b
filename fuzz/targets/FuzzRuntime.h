#pragma once

#include "platform/runtime/Runtime.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace fuzzing {

// The runtime the targets run under: its directories (install, storage,
// cache, documents) live in one temporary folder, and nothing is ever
// opened. Made once per process and current from then on.
class FuzzRuntime final : public platform::Runtime {
public:
    static FuzzRuntime& instance();

    bool openUrl(const std::string&) override { return false; }
    bool openFile(const std::string&) override { return false; }
    std::vector<platform::NetworkInterfaceInfo> networkInterfaces() const override { return {}; }

    // The temporary folder everything lives below.
    std::string root() const;

private:
    FuzzRuntime();
    QTemporaryDir _root;
};

} // namespace fuzzing
