/*
 * Checks how TemplateFactory turns an intent, a URL or a model into a template, and what it
 * answers when it can't. Tests write small template XML files through writeContent, then load them
 * through byIntent, which sends a "template" intent to the factory and casts the result to the
 * probe class. The constructor table changed in one test belongs to the factory, not the fixture,
 * so that test puts the old entry back itself.
 */
#include "screen/ShellFixture.h"

#include "screen/navigator/ContextMenu.h"

#include <gtest/gtest.h>

using namespace shelltest;
using screen::Intent;
using screen::tmpl::TemplateFactory;

namespace {

class TemplateFactoryTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
    }
    // Null comes back both when the factory makes nothing and when it makes something that is not
    // a ProbeTemplate, so a null result alone doesn't tell which. The parameters go into the model
    // before the Intent wraps it.
    std::shared_ptr<ProbeTemplate> byIntent(const std::string& relative,
                                            std::shared_ptr<model::base::ModelParameterCollection> params = nullptr)
    {
        auto m = intentModel("template", buildUrl(relative));
        m->parameters = std::move(params);
        Intent i(m);
        return std::dynamic_pointer_cast<ProbeTemplate>(TemplateFactory::getByIntent(i));
    }
    // The meta text is pasted in as raw markup, so it must be well-formed XML; an empty string
    // leaves an empty meta element. Writing the same path again replaces the earlier content.
    void writeContent(const std::string& relative, const std::string& meta)
    {
        writeText(buildPath(relative), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\">"
                                       "<template type=\"content\"><meta>" + meta +
                                           "</meta><content type=\"block-container\"/></template></application>");
    }
};

} // namespace

TEST_F(TemplateFactoryTest, EveryIntentParsesTheFileAnew)
{
    writeContent("application/templates/changing.xml", "");
    auto first = byIntent("application/templates/changing.xml");
    writeContent("application/templates/changing.xml", "<context force-menu=\"true\"/>");
    auto second = byIntent("application/templates/changing.xml");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both templates are still held here, so differing pointers mean two objects and not one
    // address used twice.
    EXPECT_NE(first, second);
    EXPECT_NE(first->getModelBase(), second->getModelBase());
    EXPECT_TRUE(first->contextMenuConditional);
    EXPECT_FALSE(second->contextMenuConditional);
}

TEST_F(TemplateFactoryTest, WhatGivesNoTemplate)
{
    for (const char* relative :
         {"application/data/resources.xml", "application/templates/notepad.xml", "application/templates/order-tracking.xml",
          "application/templates/availability-check.xml", "application/templates/missing.xml",
          "application/documents/impressum.html"}) {
        SCOPED_TRACE(relative);
        EXPECT_EQ(byIntent(relative), nullptr);
    }
    EXPECT_EQ(TemplateFactory::getByUrl("https://example.com/template.xml"), nullptr);
    EXPECT_EQ(TemplateFactory::getByModel(nullptr), nullptr);
    // A constructor that fails ends in the factory.
    auto saved = TemplateFactory::setConstructor("ModelTemplateContent", [](const TemplateFactory::Model&)
                                                     -> std::shared_ptr<screen::tmpl::TemplateBase> {
        throw std::runtime_error("cannot");
    });
    EXPECT_EQ(byIntent("application/templates/plain.xml"), nullptr);
    TemplateFactory::setConstructor("ModelTemplateContent", saved);
    // An unknown row name is an error and does not add a row.
    EXPECT_THROW(TemplateFactory::setConstructor("NoSuchRow", {}), std::invalid_argument);
}

TEST_F(TemplateFactoryTest, TheForceMenuRule)
{
    struct Case {
        const char* meta;
        bool conditional;
        const char* behaviour;
    };
    // Just the exact text "true" forces the menu: "True" and "yes" end up with the same
    // conditional overlay as no context element at all.
    const Case cases[] = {
        {"<context force-menu=\"true\"/>", false, "above"},
        {"<context force-menu=\"yes\"/>", true, "overlay"},
        {"<context force-menu=\"True\"/>", true, "overlay"},
        {"", true, "overlay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meta);
        writeContent("application/templates/meta.xml", c.meta);
        auto t = byIntent("application/templates/meta.xml");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->contextMenuConditional, c.conditional);
        EXPECT_EQ(t->contextMenuBehaviour, c.behaviour);
    }
}

TEST_F(TemplateFactoryTest, ParametersAreTheIntentModelsOwnCollection)
{
    writeContent("application/templates/plain.xml", "");
    auto params = std::make_shared<model::base::ModelParameterCollection>();
    auto with = byIntent("application/templates/plain.xml", params);
    ASSERT_NE(with, nullptr);
    // Shared pointers compare by address, so an equal copy of the collection would fail here.
    EXPECT_EQ(with->parameters, params);
    auto without = byIntent("application/templates/plain.xml");
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->parameters, nullptr);
    // Disposal drops the references and disposes none of them.
    auto bar = std::make_shared<screen::navigator::ContextMenu>("probe", QRectF(0, 0, 10, 10));
    with->contextMenu = bar;
    with->dispose();
    EXPECT_EQ(with->getModelBase(), nullptr);
    EXPECT_EQ(with->parameters, nullptr);
    EXPECT_EQ(with->contextMenu, nullptr);
    EXPECT_FALSE(bar->isDisposed());
    // The template let go of the bar without disposing it, so the test has to.
    bar->dispose();
}
