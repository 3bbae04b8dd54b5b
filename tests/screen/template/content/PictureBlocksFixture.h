#pragma once

// Content pages whose galleries and tiles load their pictures over HTTP from
// a loopback test server, with answers the test holds and releases, and a
// gesture manager for taps.

#include "screen/template/content/ContentFixture.h"

#include "application/utils/BitmapLoader.h"
#include "model/base/ModelGalleryItem.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "platform/display/GestureManager.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/Pictures.h"
#include "support/http/HttpServer.h"

#include <memory>
#include <string>
#include <vector>

namespace contenttest {

class PictureBlocksFixture : public ContentFixture {
protected:
    testsupport::http::HttpServer server;
    std::unique_ptr<platform::net::HttpClient> client;
    std::unique_ptr<platform::display::GestureManager> gestures;

    void SetUp() override
    {
        ContentFixture::SetUp();
        server.listen();
        client = std::make_unique<platform::net::HttpClient>();
        gestures = std::make_unique<platform::display::GestureManager>();
        gestures->listenTo(*touches);
    }

    void TearDown() override
    {
        if (page) page->dispose();
        page.reset();
        server.releaseHeld();
        application::utils::BitmapLoader::dispose();
        gestures->dispose();
        client.reset();
        ContentFixture::TearDown();
    }

    // A picture of that size at /<name>.png; held answers wait for release().
    std::shared_ptr<model::base::ModelImage> picture(const std::string& name, int w, int h, bool held = false)
    {
        auto reply = testsupport::http::Reply::text(testsupport::filledPng(w, h), "image/png");
        reply.faults.held = held;
        server.route("GET", "/" + name + ".png", reply);
        return imageAt(server.url("/" + name + ".png"));
    }
    std::shared_ptr<model::base::ModelImage> missingPicture(const std::string& name)
    {
        server.route("GET", "/" + name + ".png", testsupport::http::Reply::notFound());
        return imageAt(server.url("/" + name + ".png"));
    }
    static std::shared_ptr<model::base::ModelImage> imageAt(const std::string& url)
    {
        auto image = std::make_shared<model::base::ModelImage>();
        image->source["sd"] = url;
        return image;
    }
    // An image with an "hd" source only: nothing to load on "sd".
    static std::shared_ptr<model::base::ModelImage> unusableImage()
    {
        auto image = std::make_shared<model::base::ModelImage>();
        image->source["hd"] = "http://127.0.0.1:9/never.png";
        return image;
    }

    static std::shared_ptr<model::base::ModelIntent> intent(const std::string& type, const std::string& source)
    {
        auto i = std::make_shared<model::base::ModelIntent>();
        i->linkage = "default";
        i->type = type;
        i->source = source;
        return i;
    }

    static std::shared_ptr<model::base::ModelGalleryItem> item(std::shared_ptr<model::base::ModelImage> image,
                                                               std::string copy = "",
                                                               std::shared_ptr<model::base::ModelIntent> link = {})
    {
        auto i = std::make_shared<model::base::ModelGalleryItem>();
        i->image = std::move(image);
        i->copy = std::move(copy);
        i->intent = std::move(link);
        return i;
    }

    // Lets the held answers go and turns the event loop until no load is left.
    void release()
    {
        server.releaseHeld();
        EXPECT_TRUE(testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; }));
    }
    // Turns the event loop until all loads but `held` have answered.
    void settleLoads(std::size_t held = 0)
    {
        EXPECT_TRUE(
            testsupport::pumpUntil([held] { return application::utils::BitmapLoader::pendingCount() == held; }));
    }

    // The first block of the page's first container.
    template <class B>
    B* firstBlock() const
    {
        if (!page || page->contents().empty() || page->contents()[0]->blocks().empty()) return nullptr;
        return dynamic_cast<B*>(page->contents()[0]->blocks()[0].get());
    }
};

} // namespace contenttest
