// The document hand-off: only PDF files from the app's own folders reach the
// runtime's viewer, and only for a device family that has one.
#include "application/utils/PDFReader.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "support/FakeRuntime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using application::utils::PDFReader;

namespace {

// Builds a small folder tree on disk for each test, with two allowed folders and one outside them,
// and points the shared reader at it.
class PDFReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The reader hands over paths with links resolved. If the temporary folder is itself
        // reached through a link, an unresolved root would make the expected paths differ from the
        // opened ones.
        root = std::filesystem::canonical(dir.path().toStdString()).string();
        // The last entry is a directory with a document's name, so the extension alone can't get
        // it through.
        for (const char* folder : {"build", "temp/pdf", "outside", "build/folder.pdf"})
            ASSERT_TRUE(platform::file::makeDirectories(root + "/" + folder));
        // The names all end in .pdf, so only the first bytes tell these files apart. "%PDF"
        // without the dash is one byte short of the signature.
        put("build/doc.pdf", "%PDF-1.4\n%...\n");
        put("temp/pdf/fetched.pdf", "%PDF-1.7 fetched");
        put("build/page.pdf", "<html>not a document</html>");
        put("build/short.pdf", "%PDF");
        put("build/empty.pdf", "");
        put("build/run.sh.pdf", "#!/bin/sh\necho hi\n");
        put("outside/doc.pdf", "%PDF-1.4 from elsewhere");
        // One link leads out of the allowed folders and one stays within them, which shows that
        // the target decides and not the place of the link.
        std::filesystem::create_symlink(root + "/outside/doc.pdf", root + "/build/link.pdf");
        std::filesystem::create_symlink(root + "/build/doc.pdf", root + "/build/inner-link.pdf");

        reader = PDFReader::instance();
        reader->setDeviceFamily("desktop");
        reader->setAllowedDirectories({root + "/build", root + "/temp"});
    }
    // The reader is shared by the whole process; without this, the next test would get one that
    // still holds this test's folders and family.
    void TearDown() override { reader->dispose(); }

    // A failed ASSERT leaves only this function, not SetUp, but it is recorded as fatal and gtest
    // then skips the test body.
    void put(const std::string& name, const std::string& content)
    {
        ASSERT_TRUE(platform::file::writeText(root + "/" + name, content));
    }

    // Declared first, so it is built before the other members and destroyed after them.
    testsupport::FakeRuntime runtime;
    QTemporaryDir dir;
    std::string root;
    std::shared_ptr<PDFReader> reader;
};

} // namespace

TEST_F(PDFReaderTest, OnlyPdfFilesFromTheAppsFoldersAreHandedOver)
{
    struct Case {
        const char* what;
        std::string path;
        bool shown;
        std::string opened; // what reaches the runtime
    };
    const std::vector<Case> cases = {
        {"a document of the build", root + "/build/doc.pdf", true, root + "/build/doc.pdf"},
        {"a download in temp", root + "/temp/pdf/fetched.pdf", true, root + "/temp/pdf/fetched.pdf"},
        {"a link that stays inside", root + "/build/inner-link.pdf", true, root + "/build/doc.pdf"},
        {"not a PDF", root + "/build/page.pdf", false, ""},
        {"a script named like a PDF", root + "/build/run.sh.pdf", false, ""},
        {"too short for the signature", root + "/build/short.pdf", false, ""},
        {"an empty file", root + "/build/empty.pdf", false, ""},
        {"a PDF outside the folders", root + "/outside/doc.pdf", false, ""},
        {"a path that climbs out", root + "/build/../outside/doc.pdf", false, ""},
        {"a link that points out", root + "/build/link.pdf", false, ""},
        {"a folder", root + "/build/folder.pdf", false, ""},
        {"a missing file", root + "/build/none.pdf", false, ""},
        {"the allowed folder itself", root + "/build", false, ""},
        {"no path", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of opened files grows over all cases, so each case compares with the count just
        // before it.
        const auto before = runtime.openedFiles().size();
        EXPECT_EQ(reader->displayByFile(c.path), c.shown);
        if (c.shown) {
            // Must be an ASSERT: calling back() on an empty list would be undefined behaviour.
            ASSERT_EQ(runtime.openedFiles().size(), before + 1);
            EXPECT_EQ(runtime.openedFiles().back(), c.opened);
        } else {
            EXPECT_EQ(runtime.openedFiles().size(), before);
        }
    }
}

TEST_F(PDFReaderTest, UrlsAndFamilies)
{
    EXPECT_TRUE(reader->displayByUrl(platform::file::toUrl(root + "/build/doc.pdf")));
    EXPECT_FALSE(reader->displayByUrl(platform::file::toUrl(root + "/build/none.pdf")));
    EXPECT_FALSE(reader->displayByUrl("https://cdn.example/lib/1/tpi/1.pdf"));
    EXPECT_FALSE(reader->displayByUrl("build/doc.pdf"));
    // Of the four calls only the first may reach the runtime. The missing file, the web address
    // and the plain path without a scheme are all turned down before it.
    EXPECT_EQ(runtime.openedFiles().size(), 1u);

    struct Case {
        const char* family;
        bool shown;
    };
    // The same valid document is used for each family, so the family alone decides the result.
    for (const Case& c :
         {Case{"desktop", true}, Case{"android", true}, Case{"ios", true}, Case{"web", false}, Case{"", false}}) {
        SCOPED_TRACE(c.family);
        reader->setDeviceFamily(c.family);
        EXPECT_EQ(reader->displayByFile(root + "/build/doc.pdf"), c.shown);
    }

    // A viewer that refuses, and a reader with no folders allowed.
    reader->setDeviceFamily("desktop");
    // The file passes every check here, so the false can only come from the runtime's own answer.
    runtime.setOpenSucceeds(false);
    EXPECT_FALSE(reader->displayByFile(root + "/build/doc.pdf"));
    runtime.setOpenSucceeds(true);
    reader->setAllowedDirectories({});
    EXPECT_FALSE(reader->displayByFile(root + "/build/doc.pdf"));
}

TEST_F(PDFReaderTest, OneReader)
{
    EXPECT_EQ(PDFReader::instance(), reader);
    try {
        // Calling the constructor directly must throw as long as the instance from SetUp is
        // registered.
        PDFReader second;
        FAIL() << "a second reader was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Singleton instance already exists");
    }
    reader->dispose();
    auto fresh = PDFReader::instance();
    // The old object is still held by the fixture, so the new one can't reuse its address and the
    // comparison is meaningful.
    EXPECT_NE(fresh, reader);
    EXPECT_TRUE(fresh->allowedDirectories().empty()) << "a new reader starts without settings";
    EXPECT_FALSE(fresh->displayByFile(root + "/build/doc.pdf"));
    // TearDown disposes only the old reader, so this one has to be released here or it would
    // remain for the next test.
    fresh->dispose();
}
