#pragma once

#include "model/base/ModelTypes.h"

namespace model::base {

// Base of the records that stand for a whole content file. Records are told
// apart by their class (std::dynamic_pointer_cast), never by a field.
class ModelFile {
public:
    virtual ~ModelFile() = default;

    // The root element's `file` attribute: "template" or "resources".
    Text file;
    // The file URL of the file read.
    Text source;

protected:
    ModelFile() = default;
    ModelFile(const ModelFile&) = default;
    ModelFile& operator=(const ModelFile&) = default;
};

} // namespace model::base
