// The bitmap and 2-D drawing services the renderer draws with: bitmaps
// with row access and BMP output, paths, pens, brushes, clipping, image
// drawing, coverage masks and transparency groups.
#pragma once

#include "platform/draw/bitmap.h"
#include "platform/draw/bmp.h"
#include "platform/draw/brush.h"
#include "platform/draw/clip_region.h"
#include "platform/draw/color.h"
#include "platform/draw/geometry.h"
#include "platform/draw/graphics.h"
#include "platform/draw/group.h"
#include "platform/draw/image.h"
#include "platform/draw/mask.h"
#include "platform/draw/path.h"
#include "platform/draw/pen.h"
