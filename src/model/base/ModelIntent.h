#pragma once

#include "model/base/ModelParameter.h"
#include "model/base/ModelTypes.h"

namespace model::base {

// A navigation request as written in a content file or built by code. The
// shell wraps it in an Intent and routes it by `type`.
class ModelIntent {
public:
    // The key in its owner's intent table; "default" fires on a plain tap.
    Text linkage;
    // The intent type keyword; an intent without one is not dispatched.
    Text type;
    // A file URL ("template", "pdf", resolved by the reader), a web or file
    // URL as written, or none.
    Text source;
    std::shared_ptr<ModelParameterCollection> parameters;

    // Whether the target is there: a source of the schemes "file", "app" and
    // "app-storage" (platform::file::isFileUrl) exists exactly when a file or
    // folder is at that URL (a URL that names no path counts as missing); no
    // source, any other scheme and a text without ":" count as present.
    bool sourceExists() const;
};

} // namespace model::base
