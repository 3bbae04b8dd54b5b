#pragma once

#include <string>
#include <vector>

namespace democatalogue {

// A one-page PDF document with a title and lines of text (Helvetica,
// Latin-1), written by hand so that its bytes depend on its text alone: the
// creation and change dates are the given fixed date ("20261201090000").
std::string writePdf(const std::string& title, const std::vector<std::string>& lines, const std::string& date);

} // namespace democatalogue
