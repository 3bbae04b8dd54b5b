#pragma once

#include "model/build/BuildTypes.h"

#include <string>
#include <vector>

namespace model::build {

// One selectable variant of a catalogue package: its download size and the
// content hashes it installs (a bundle's variant holds the hashes of the
// packages it includes).
class BuildPackageFlag final {
public:
    // True once a hash has been added.
    bool isCollection() const { return _isCollection; }
    // None before the first addHash; then every hash added, in order (a
    // list also when there is only one).
    const std::optional<std::vector<std::string>>& hash() const { return _hash; }
    void addHash(std::string hash);
    // Whether one of the variant's hashes equals the argument.
    bool holdsHash(std::string_view hash) const;

    // Code set, at least one hash and a size.
    bool isValid() const;

private:
    bool _isCollection = false;
    std::optional<std::vector<std::string>> _hash;

public:
    // Download size in bytes as the server reports it; NaN when not numeric.
    double size = NaN;
    // Variant code (the reply's "flags").
    Text code;
    Text name;
    // Preselected by the server.
    bool selected = false;
};

} // namespace model::build
