/*
 * Defines three constructors that pass the model to the base and then throw std::logic_error, so
 * no object of these classes ever comes into being. The base part is complete by then and is
 * destroyed during unwinding, and TemplateFactory::getByModel catches the exception and answers
 * null.
 */
#include "screen/template/TemplatePlaceholders.h"

#include <stdexcept>
#include <utility>

namespace screen::tmpl {

TemplateProductAvailability::TemplateProductAvailability(std::shared_ptr<model::tmpl::ModelTemplateBase> model,
                                                         double width, double height, double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
    throw std::logic_error(ERROR_TEXT);
}

TemplateOrderTracking::TemplateOrderTracking(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width,
                                             double height, double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
    throw std::logic_error(ERROR_TEXT);
}

TemplateNotepad::TemplateNotepad(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width, double height,
                                 double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
    throw std::logic_error(ERROR_TEXT);
}

} // namespace screen::tmpl
