#pragma once

// The screen root booted headless with a screen navigator over a navigation
// list, and the templates the navigator tests link to.

#include "screen/ShellFixture.h"
#include "support/screen/CatalogueXml.h"

#include "model/resources/ModelNavigationItem.h"
#include "model/resources/ModelResources.h"
#include "screen/navigator/ScreenNavigator.h"

#include <gtest/gtest.h>

namespace shelltest {

class NavigatorFixture : public ShellFixture {
protected:
    std::shared_ptr<screen::navigator::ScreenNavigator> nav;
    std::vector<std::shared_ptr<model::resources::ModelNavigationItem>> items;
    int changes = 0;
    // The stage a fixture of its own may choose in its constructor.
    double stageWidth = 1024;
    double stageHeight = 768;

    void SetUp() override
    {
        ShellFixture::SetUp();
        start(stageWidth, stageHeight);
        writeTemplates();
    }

    // A navigation list of the tests' own: `itemsXml` are <item> elements,
    // parsed as the catalogue's resources file would be.
    void useNavigationOf(const std::string& itemsXml)
    {
        writeText(buildPath("application/data/navigation-probe.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"resources\"><navigation>" + itemsXml +
                      "</navigation></application>");
        auto file = model::ModelParser::parseSource("application/data/navigation-probe.xml");
        auto resources = std::dynamic_pointer_cast<model::resources::ModelResources>(file);
        ASSERT_NE(resources, nullptr);
        ASSERT_TRUE(resources->navigation);
        items = *resources->navigation;
        useNavigation(false);
    }

    // Templates of the tests beside the fixture's: one with two left and two
    // right buttons whose hover icons are 10 pixels wider, and a plain one.
    void writeTemplates()
    {
        for (const char* def : {"sd", "hd"}) {
            const std::string dir = std::string("application/images/") + def + "/context/";
            writePicture(buildPath(dir + "probe-normal.png"), 30, 30, 0xFF336699);
            writePicture(buildPath(dir + "probe-hover.png"), 40, 30, 0xFF993366);
        }
        const std::string buttons = testsupport::catalogue::contextButtons("Knopf", "probe-normal.png", "probe-hover.png");
        writeText(buildPath("application/templates/buttons.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"content\">"
                  "<content type=\"block-container\"/></template><context>" + buttons + "</context></application>");
        writeText(buildPath("application/templates/plain.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"content\">"
                  "<content type=\"block-container\"/></template></application>");
        // Both again with the menu forced on.
        const std::string forced = "<meta><context force-menu=\"true\"/></meta>";
        writeText(buildPath("application/templates/forced-buttons.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"content\">" +
                      forced + "<content type=\"block-container\"/></template><context>" + buttons +
                      "</context></application>");
        writeText(buildPath("application/templates/forced-plain.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"content\">" +
                      forced + "<content type=\"block-container\"/></template></application>");
    }

    void useNavigation(bool fixture = true)
    {
        if (fixture) {
            auto file = model::ModelParser::parseSource("application/data/resources.xml");
            auto resources = std::dynamic_pointer_cast<model::resources::ModelResources>(file);
            ASSERT_NE(resources, nullptr);
            items = *resources->navigation;
        }
        nav = std::make_shared<screen::navigator::ScreenNavigator>(items);
        nav->addEventListener(screen::navigator::ScreenNavigator::EVENT_CHANGE, platform::makeListener([this](platform::Event&) { ++changes; }));
        root()._onStartup(nav);
        ASSERT_TRUE(testsupport::pumpUntil([this] { return nav->contentHeight() > 0 || nav->isDisposed(); }));
    }

    // The first template: the start entry's, shown without a fade once ready.
    std::shared_ptr<ProbeTemplate> showFirst()
    {
        useNavigation();
        auto first = lastMade();
        EXPECT_NE(first, nullptr);
        if (first) first->sendReady();
        return first;
    }

    std::shared_ptr<screen::Intent> request(const std::string& relative, bool immediate = false)
    {
        auto i = std::make_shared<screen::Intent>(intentModel("template", buildUrl(relative)));
        if (immediate) (*i->data)[screen::Intent::DATA_IMMEDIATE] = true;
        return i;
    }

    screen::navigator::ScreenNavigator::Item item(const std::string& type) const
    {
        for (const auto& i : items)
            if (i->type == type) return i;
        return nullptr;
    }
};


} // namespace shelltest
