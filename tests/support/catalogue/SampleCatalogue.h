#pragma once

#include <string>

namespace testsupport::catalogue {

// The sample catalogue of the tests and the demo, written below `root`
// from the content fixtures in `modelData` (tests/data/model):
//
// - languages "deu" and "eng"; markets "de" (Deutsch, English) and "at"
//   (Deutsch), the default "de"; a market "ch" served only in preview;
// - "de"/"deu": "base-installation" (one variant, the German fixture
//   catalogue without its product pictures and documents), "aquora" (three
//   variants: "sd", "hd", "all"; "sd" preselected), "linea" and "documents"
//   (one variant each; the documents hold names with blanks and umlauts,
//   such as "application/documents/Bäder/Übersicht 2024.jpg"), and the
//   virtual "bundle", whose variant "complete" includes "linea" and
//   "documents";
// - "de"/"eng" and "at"/"deu": "base-installation" only;
// - revision "1" is current; revision "2" (served under the preview
//   restriction until made current) changes "application/templates/home.xml",
//   adds "application/images/sd/new-teaser.png", removes
//   "application/templates/order-tracking.xml" and puts a file
//   "application/images/sd/inspiration" where revision 1 has a folder;
// - the app offer: version "2.0.0".
void writeSampleCatalogue(const std::string& root, const std::string& modelData);

// The test data folder: $KOL_TEST_DATA, else the folder the build names.
std::string testDataDirectory();

} // namespace testsupport::catalogue
