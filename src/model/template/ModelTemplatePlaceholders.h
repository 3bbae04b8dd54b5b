#pragma once

#include "model/template/ModelTemplateBase.h"

namespace model::tmpl {

// The three placeholder screens: only the base fields, each its own class.

// "availability-check"
class ModelTemplateAvailabilityCheck final : public ModelTemplateBase {};

// "order-tracking"
class ModelTemplateOrderTracking final : public ModelTemplateBase {};

// "notepad"
class ModelTemplateNotepad final : public ModelTemplateBase {};

} // namespace model::tmpl
