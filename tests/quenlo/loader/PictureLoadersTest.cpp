// One picture through every loader of the app: the asset store, the bitmap
// loader and the loading library's "c-texture" and "c-image", from a file
// and over loopback HTTP. Each must show it the same way: upright after its
// EXIF orientation, at the same size, with the same pixels.
#include "quenlo/QuenloTest.h"

#include "quenlo/file/ContentType.h"
#include "quenlo/file/File.h"
#include "quenlo/loader/XLoader.h"

#include "application/utils/BitmapLoader.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "support/Pictures.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quenlotest;
using application::utils::BitmapLoader;
using platform::display::Texture;
using quenlo::file::ContentType;
using quenlo::file::File;
using quenlo::loader::XLoader;
using testsupport::pumpUntil;
using testsupport::http::Reply;

namespace {

// Holds the same JPEG bytes in three places: the assets folder, a plain file and a route of the
// loopback server. Each from... helper runs one load to its end and returns the pixels, or a null
// QImage when the load failed or timed out.
class PictureLoadersTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        jpeg = readFile(testsupport::rotatedPicturePath());
        // A fatal failure in SetUp() keeps googletest from running the test body, so an unreadable
        // picture is not reported as seven failed loaders.
        ASSERT_FALSE(jpeg.empty());
        writeFile(path("assets/exif-rotated.jpg"), jpeg);
        writeFile(path("picture.jpg"), jpeg);
        server.route("GET", "/picture.jpg", Reply::text(jpeg, "image/jpeg"));
    }

    void TearDown() override { BitmapLoader::dispose(); }

    // The pixels of a texture, which is then released.
    static QImage pixelsOf(const std::shared_ptr<Texture>& texture)
    {
        // A null texture is what a failed load leaves behind; it becomes a null image.
        if (!texture) return {};
        // The image is taken before dispose(), since the texture is not to be used afterwards.
        QImage image = texture->image();
        texture->dispose();
        return image;
    }

    QImage fromAssetStore()
    {
        platform::display::AssetManager assets;
        assets.enqueue(path("assets"));
        bool done = false;
        // A report below 1.0, say 0.5, leaves done false; only the full ratio ends the wait.
        assets.loadQueue([&](double ratio) { done = ratio >= 1.0; });
        if (!pumpUntil([&] { return done; })) return {};
        // The store owns its textures: a copy of the pixels outlives it.
        auto texture = assets.getTexture("exif-rotated");
        return texture ? texture->image() : QImage();
    }

    QImage fromBitmapLoader(const std::string& url)
    {
        std::shared_ptr<Texture> texture;
        bool ended = false;
        // Both callbacks set ended, so a failure stops the wait at once instead of running into
        // the time-out; texture then stays null and pixelsOf() returns a null image.
        BitmapLoader::load(
            url,
            [&](const BitmapLoader::Bitmap& b) {
                texture = b.texture;
                ended = true;
            },
            [&] { ended = true; }, true);
        if (!pumpUntil([&] { return ended; })) return {};
        return pixelsOf(texture);
    }

    // Source is a File or a URL string; the matching load() overload is picked at compile time.
    template <class Source>
    QImage fromXLoader(const Source& source, const char* key)
    {
        auto loader = std::make_shared<XLoader>();
        Recorder rec(*loader, {"complete", "error"});
        loader->load(source, key);
        // Null on a time-out as well as on "error"; past this line a "complete" entry exists, so
        // the results of last() below are dereferenced without a check.
        if (!pumpUntil([&] { return rec.ended(); }) || !rec.has("complete")) return {};
        // Wrapping the constant in std::string compares the characters of the key, not two
        // pointers.
        if (key == std::string(ContentType::CTYPE_IMAGE)) {
            auto image = *rec.last<std::shared_ptr<platform::display::Image>>("complete");
            return pixelsOf(image->texture());
        }
        return pixelsOf(*rec.last<std::shared_ptr<Texture>>("complete"));
    }

    std::string jpeg;
};

} // namespace

TEST_F(PictureLoadersTest, EveryLoaderShowsTheSamePictureUpright)
{
    struct Case {
        const char* loader;
        // Held as a function so that the load runs in its turn in the loop, under the trace that
        // names it.
        std::function<QImage()> load;
    };
    const std::vector<Case> cases = {
        {"asset store", [&] { return fromAssetStore(); }},
        {"bitmap loader, file", [&] { return fromBitmapLoader(path("picture.jpg")); }},
        {"bitmap loader, HTTP", [&] { return fromBitmapLoader(server.url("/picture.jpg")); }},
        {"c-texture, file", [&] { return fromXLoader(File(path("picture.jpg")), ContentType::CTYPE_TEXTURE); }},
        {"c-image, file", [&] { return fromXLoader(File(path("picture.jpg")), ContentType::CTYPE_IMAGE); }},
        {"c-texture, HTTP", [&] { return fromXLoader(server.url("/picture.jpg"), ContentType::CTYPE_TEXTURE); }},
        {"c-image, HTTP", [&] { return fromXLoader(server.url("/picture.jpg"), ContentType::CTYPE_IMAGE); }},
    };
    QImage first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loader);
        const QImage image = c.load();
        EXPECT_TRUE(testsupport::showsRotatedPictureUpright(image));
        // The first image that is not null becomes the reference, and each later one is compared
        // with it.
        if (first.isNull()) {
            first = image;
        } else {
            // Checked apart from the pixels, so that a failure shows whether the format or the
            // content differs.
            EXPECT_EQ(image.format(), first.format());
            EXPECT_TRUE(image == first) << "other pixels than the " << cases.front().loader << "'s";
        }
    }
}
