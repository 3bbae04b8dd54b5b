#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/RenderState.h"

#include <QImage>
#include <QString>

class QPainter;

namespace platform::display {

class Stage;

// Drawing the display tree with QPainter. The painter may draw on anything:
// a QImage (raster engine), a widget, an OpenGL surface.

// Draws one object with its transform, opacity and drop shadow; the painter
// is in the parent's space. Hidden, fully transparent and disposed objects
// draw nothing; leaves outside state.deviceClip are skipped.
void paintObject(const DisplayObject& object, QPainter& painter, const RenderState& state);

// Draws a whole stage (background and tree) with the painter in stage units
// and marks the stage rendered.
void paintStage(Stage& stage, QPainter& painter);

// Renders a stage into a new image of its size times `scale`, without a window.
QImage renderStageToImage(Stage& stage, double scale = 1.0);

// Renders a stage and writes it as a PNG file; false when writing failed.
bool writeStagePng(Stage& stage, const QString& path, double scale = 1.0);

} // namespace platform::display
